// Every screen that sends a write, over the sample shop's backend, which keeps what it stores: the
// write's reply is lost, and what the write became is settled outside the form's own send — found
// by the background checker while the form is open, found after a restart in a form opened again,
// or never recorded and looked up past its settle time (then sent again from the form, once).
// However it settles, the form that made it is cleared or closed, pressing what it offers then
// sends nothing more, and the backend holds the write once.
//
// A screen that sends a write is tested by adding its row to screens().
#include "app/data/offline_sales_queue_repository.h"
#include "app/data/requests/account_requests.h"
#include "app/data/requests/catalogue_requests.h"
#include "app/data/requests/customer_requests.h"
#include "app/data/requests/http_transport.h"
#include "app/data/signed_in_session.h"
#include "app/data/writes/unsettled_write_checker.h"
#include "app/data/writes/unsettled_writes.h"
#include "app/main/root_view.h"
#include "app/presentation/components/snack_bar.h"
#include "app/presentation/components/titled_sheet.h"
#include "app/presentation/components/write_action.h"
#include "app/presentation/navigation/message_host.h"
#include "app/presentation/navigation/navigator.h"
#include "app/presentation/screens/auth/register_form_field.h"
#include "app/presentation/screens/catalogue/add_category_sheet.h"
#include "app/presentation/screens/catalogue/add_customer_sheet.h"
#include "app/presentation/screens/catalogue/birth_date_box.h"
#include "app/presentation/screens/catalogue/create_item_screen.h"
#include "app/presentation/screens/catalogue/edit_customer_screen.h"
#include "app/presentation/screens/catalogue/edit_product_screen.h"
#include "app/presentation/screens/catalogue/finance_operation_screen.h"
#include "app/presentation/screens/catalogue/make_supply_sheet.h"
#include "app/presentation/screens/catalogue/unit_form_sheet.h"
#include "app/presentation/screens/history/finance_type.h"
#include "app/presentation/screens/register/register_actions.h"
#include "app/presentation/screens/register/session_amount_sheet.h"
#include "app/presentation/screens/ticketing/qr_code_scanner_screen.h"
#include "app/presentation/state/cash_register_session_provider.h"
#include "app/utils/now_source.h"
#include "app/utils/unawaited.h"
#include "support/app_root.h"
#include "support/backend_fixture.h"
#include "support/sample_shop.h"
#include "support/wait_until.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <functional>
#include <memory>

using namespace std::chrono_literals;

class WriteScreensSettleTest;

namespace {

const QString kApi = QStringLiteral("https://tg.merchant-backend.test/api/");

// A screen that sends a write, as a merchant uses it.
struct WriteScreen {
    const char* name;
    QByteArray method;
    QString address; // the write's request
    // Opens the screen with its form filled, ready to send; gives the form.
    std::function<QWidget*(WriteScreensSettleTest&)> open;
    // Presses what sends the write.
    std::function<void(QWidget* form)> press;
    // Closed: the form leaves the navigator once the write is done; else it is cleared.
    bool closes = true;
    std::function<bool(QWidget* form)> cleared = {};
    // Which requests to the address are this write (none: all of them).
    std::function<bool(const RecordedRequest&)> isThisWrite = {};
};

std::vector<WriteScreen> screens();

enum class Settle { foundWhileOpen, foundAfterRestart, notRecordedPastTheSettleTime };

struct SettleCase {
    Settle settle;
    const char* name;
};

const SettleCase kSettles[] = {
    {Settle::foundWhileOpen, "FoundByTheCheckerWhileOpen"},
    {Settle::foundAfterRestart, "FoundAfterARestart"},
    {Settle::notRecordedPastTheSettleTime, "NotRecordedPastTheSettleTime"},
};

template <typename T>
T* child(QObject* parent, const char* name)
{
    T* found = parent ? parent->findChild<T*>(QString::fromLatin1(name)) : nullptr;
    EXPECT_NE(found, nullptr) << name;
    return found;
}

// Types each text into the line edit of that name.
void fill(QObject* form, std::initializer_list<std::pair<const char*, QString>> fields)
{
    for (const auto& [name, text] : fields) {
        if (auto* line = child<QLineEdit>(form, name))
            line->setText(text);
    }
}

void click(QObject* form, const char* button)
{
    if (auto* found = child<QAbstractButton>(form, button))
        found->click();
}

} // namespace

class WriteScreensSettleTest : public BackendTest, public ::testing::WithParamInterface<std::tuple<size_t, size_t>> {
public:
    template <typename Page>
    Page* push(Page* page)
    {
        unawaited(root->navigator().push(page));
        return page;
    }
    template <typename Sheet>
    Sheet* openSheet(Sheet* sheet)
    {
        unawaited(TitledSheet::open(root->navigator().currentPage(), sheet));
        EXPECT_TRUE(waitUntil([&] { return root->navigator().topRoute() == sheet || root->navigator().holdsRoute(sheet); }));
        return sheet;
    }

    // The create tab's sheet opened from its card, once the tab's lists came.
    template <typename Sheet>
    Sheet* openFromCreateTab(const char* card)
    {
        auto* tab = push(new CreateItemScreen(appOwners(), true));
        EXPECT_TRUE(waitUntil([&] { return !tab->state().categories.empty() && !tab->state().allProducts.empty(); }));
        click(tab, card);
        Sheet* sheet = nullptr;
        EXPECT_TRUE(waitUntil([&] { return (sheet = qobject_cast<Sheet*>(root->navigator().topRoute())) != nullptr; })) << card;
        return sheet;
    }

protected:
    void SetUp() override
    {
        BackendTest::SetUp();
        SampleShop::serve(*backend);
        const ResultModel session = QCoro::waitFor(
            AccountRequests::loginRequest(QString::fromLatin1(SampleShop::kLogin), QString::fromLatin1(SampleShop::kPassword),
                                          QString::fromLatin1(kDemoSerial)));
        ASSERT_TRUE(session.isSuccess);
        SignedInSession::instance().replace(session);
        UnsettledWrites::instance().removeAll();
        UnsettledWrites::instance().setSettleTime(std::nullopt);
        UnsettledWriteChecker::instance().stop();
        UnsettledWriteChecker::instance().setPauses({200ms, 400ms});
        root = makeAppRoot(network);
        root->navigator().pushAndRemoveAll(new QWidget);
    }
    void TearDown() override
    {
        UnsettledWriteChecker::instance().stop();
        UnsettledWriteChecker::instance().setPauses(UnsettledWriteChecker::pauses());
        root.reset();
        setNowSource({});
        UnsettledWrites::instance().removeAll();
        BackendTest::TearDown();
    }

    const WriteScreen& screen() const
    {
        static const std::vector<WriteScreen> all = screens();
        return all.at(std::get<0>(GetParam()));
    }
    Settle settle() const { return kSettles[std::get<1>(GetParam())].settle; }

    int sent() const
    {
        int n = 0;
        for (const RecordedRequest& request : backend->requests())
            n += request.method == screen().method && request.address == screen().address
                         && (!screen().isThisWrite || screen().isThisWrite(request))
                     ? 1
                     : 0;
        return n;
    }
    // From now on the write's request is read and its reply lost; the shop stores it only when
    // the test says so (storeLate), as a backend that records after the client gave up.
    void loseReplies()
    {
        const std::optional<Route> shop = backend->routeOf(screen().method, screen().address);
        ASSERT_TRUE(shop && shop->answer) << "the sample shop answers " << screen().address.toStdString();
        m_shopRoute = *shop;
        m_lost = std::make_shared<std::vector<RecordedRequest>>();
        backend->on(screen().method, screen().address).answerWith([lost = m_lost](const RecordedRequest& request) {
            lost->push_back(request);
            return Route().closeWithoutAnswer();
        });
    }
    void storeLate()
    {
        for (const RecordedRequest& request : *m_lost) {
            m_shopRoute.answer(request);
            ++*m_stored;
        }
        m_lost->clear();
    }
    // The shop answers the write again as it stores it.
    void answerAgain()
    {
        const auto isThisWrite = screen().isThisWrite;
        backend->on(screen().method, screen().address).answerWith([shop = m_shopRoute, stored = m_stored, isThisWrite](const RecordedRequest& request) {
            if (!isThisWrite || isThisWrite(request))
                ++*stored;
            return shop.answer(request);
        });
    }
    // How many times the shop stored the write.
    int stored() const { return *m_stored; }

    bool ended(const QPointer<QWidget>& form) const
    {
        if (screen().closes)
            return form.isNull() || !root->navigator().holdsRoute(form);
        return form && screen().cleared(form);
    }
    std::optional<UnsettledWrite> held() const
    {
        const std::vector<UnsettledWrite> writes = UnsettledWrites::instance().all();
        return writes.empty() ? std::nullopt : std::optional<UnsettledWrite>(writes.front());
    }
    void closeForm(const QPointer<QWidget>& form)
    {
        if (form && root->navigator().holdsRoute(form))
            root->navigator().popRoute(form);
        ASSERT_TRUE(waitUntil([&] { return form.isNull() || !root->navigator().holdsRoute(form); }));
    }

public:
    // The deposit or withdrawal sheet over the current page, in the register session the shop holds
    // open; none when the sheet is held back (a movement of the session is being checked).
    SessionAmountSheet* openMovementSheet(FinanceType type)
    {
        QWidget* page = root->navigator().currentPage();
        CashRegisterSessionProvider* owner = root->owners().cashRegisterSession.get();
        if (!owner) {
            ADD_FAILURE() << "no register owner";
            return nullptr;
        }
        QCoro::waitFor(owner->loadSession());
        if (!owner->currentSession()) {
            RecordedRequest opening;
            opening.method = "POST";
            opening.address = kApi + QStringLiteral("CashRegisterSession/OpenSession");
            opening.body = R"({"openingAmount":10000})";
            backend->routeOf(opening.method, opening.address)->answer(opening);
            QCoro::waitFor(owner->loadSession());
        }
        auto done = std::make_shared<bool>(false);
        unawaited([](QWidget* on, CashRegisterSessionProvider* register_, FinanceType kind, std::shared_ptr<bool> ended) -> QCoro::Task<> {
            co_await RegisterActions::addCashMovement(on, register_, kind, {});
            *ended = true;
        }(page, owner, type, done));
        SessionAmountSheet* sheet = nullptr;
        EXPECT_TRUE(waitUntil([&] { return *done || (sheet = qobject_cast<SessionAmountSheet*>(root->navigator().topRoute())) != nullptr; }));
        if (sheet)
            sheet->amountField()->line()->setText(QStringLiteral("5000"));
        return sheet;
    }

    int requestsTo(const QByteArray& method, const QString& address) const
    {
        return int(std::count_if(backend->requests().begin(), backend->requests().end(), [&](const RecordedRequest& request) {
            return request.method == method && request.address == address;
        }));
    }
protected:
    // Whether the form's write is on its way (sent, or looked up by its own send).
    static bool sending(QWidget* form)
    {
        const QList<WriteAction*> actions = form ? form->findChildren<WriteAction*>() : QList<WriteAction*>();
        return std::any_of(actions.begin(), actions.end(), [](const WriteAction* action) { return action->isSending(); });
    }
    // The question about a write nothing could tell, when it shows.
    QWidget* question() const
    {
        for (QWidget* box : root->navigator().findChildren<QWidget*>(QStringLiteral("undecidedWrite")))
            if (box->isVisible())
                return box;
        return nullptr;
    }
    QString shownMessage() const
    {
        auto* bar = qobject_cast<SnackBarMessage*>(root->navigator().messages().current());
        return bar ? bar->text() : QString();
    }

public:
    SimulatedNetwork network;
    std::unique_ptr<RootView> root;
    using BackendTest::backend;

private:
    Route m_shopRoute;
    std::shared_ptr<std::vector<RecordedRequest>> m_lost;
    std::shared_ptr<int> m_stored = std::make_shared<int>(0);
};

namespace {

std::vector<WriteScreen> screens()
{
    return {
        {"FinanceOperation", "POST", kApi + QStringLiteral("BeneficiaryFinance/AddFinance"),
         [](WriteScreensSettleTest& test) -> QWidget* {
             auto* page = test.push(new FinanceOperationScreen(appOwners()));
             EXPECT_TRUE(waitUntil([&] { return page->sessionLoaded(); }));
             if (auto* amount = page->findChild<RegisterFormField*>())
                 QTest::keyClicks(amount->line(), QStringLiteral("7000"));
             return page;
         },
         [](QWidget* form) { click(form, "financeOperationSubmit"); }},
        {"TicketCheckIn", "POST", kApi + QStringLiteral("BeneficiarySales/ValidedEventTicket"),
         [](WriteScreensSettleTest& test) -> QWidget* {
             auto* page = test.push(new QrCodeScannerScreen(appOwners()));
             fill(page, {{"ticketReferenceField", QString::fromLatin1(SampleShop::kSoldTicketCodes[0])}});
             return page;
         },
         [](QWidget* form) { click(form, "validateReferenceButton"); }, false,
         [](QWidget* form) {
             // Set back to the bare prefix, the code gone.
             const QString code = form->findChild<QLineEdit*>(QStringLiteral("ticketReferenceField"))->text();
             return !code.isEmpty() && QString::fromLatin1(SampleShop::kSoldTicketCodes[0]).startsWith(code) && code.size() < 12;
         },
         // The field set back to the bare prefix may be sent: it is not this ticket.
         [](const RecordedRequest& request) { return request.json().value("Reference", "") == SampleShop::kSoldTicketCodes[0]; }},
        {"UnitCreation", "POST", kApi + QStringLiteral("BeneficiaryUnit"),
         [](WriteScreensSettleTest& test) -> QWidget* {
             auto* sheet = test.openSheet(new UnitFormSheet(std::nullopt));
             fill(sheet, {{"unitFormName", QStringLiteral("Sachet")}});
             return sheet;
         },
         [](QWidget* form) { click(form, "unitFormSubmit"); }},
        {"StockSupply", "POST", kApi + QStringLiteral("Products/Supplying"),
         [](WriteScreensSettleTest& test) -> QWidget* {
             auto* sheet = test.openFromCreateTab<MakeSupplySheet>("createSupplyCard");
             auto* category = sheet ? sheet->findChild<QComboBox*>(QStringLiteral("supplyCategory")) : nullptr;
             auto* product = sheet ? sheet->findChild<QComboBox*>(QStringLiteral("supplyProduct")) : nullptr;
             if (!category || !product)
                 return sheet;
             // The first category that holds products; a category chosen reads the products again,
             // which drops the product chosen: it is chosen once that reading is in.
             auto* tab = qobject_cast<CreateItemScreen*>(test.root->navigator().currentPage());
             const QString products = kApi + QStringLiteral("Products/GetAllProducts");
             const std::optional<Route> shop = test.backend->routeOf("GET", products);
             test.backend->on("GET", products).answerWith([shop](const RecordedRequest& request) {
                 Route reply = shop->answer(request);
                 return reply.holdUntilReleased();
             });
             for (int i = 0; i < category->count() && product->count() == 0; ++i) {
                 const int reads = test.requestsTo("GET", products);
                 category->setCurrentIndex(i);
                 EXPECT_TRUE(waitUntil([&] { return test.requestsTo("GET", products) > reads; }));
                 QSignalSpy changed(tab, &CreateItemScreen::stateChanged);
                 test.backend->releaseHeld();
                 EXPECT_TRUE(changed.wait(20000));
             }
             test.backend->on("GET", products) = *shop;
             EXPECT_GT(product->count(), 0);
             product->setCurrentIndex(0);
             fill(sheet, {{"supplyQuantity", QStringLiteral("10")}});
             return sheet;
         },
         [](QWidget* form) { click(form, "supplySheetCreate"); }},
        {"CategoryCreation", "POST", kApi + QStringLiteral("Category/CreateCategory"),
         [](WriteScreensSettleTest& test) -> QWidget* {
             auto* sheet = test.openFromCreateTab<AddCategorySheet>("createCategoryCard");
             fill(sheet, {{"addCategoryCode", QStringLiteral("EPI")}, {"addCategoryName", QStringLiteral("Épices")}});
             return sheet;
         },
         [](QWidget* form) { click(form, "addCategorySheetCreate"); }},
        {"CustomerCreation", "POST", kApi + QStringLiteral("BeneficiaryCustomers/CreateBeneficiaryCustomer"),
         [](WriteScreensSettleTest& test) -> QWidget* {
             auto* sheet = test.openFromCreateTab<AddCustomerSheet>("createCustomerCard");
             fill(sheet, {{"addCustomerLastName", QStringLiteral("Diallo")},
                          {"addCustomerFirstName", QStringLiteral("Awa")},
                          {"addCustomerPhone", QStringLiteral("90112233")}});
             return sheet;
         },
         [](QWidget* form) { click(form, "addCustomerSheetCreate"); }},
        {"ProductEdit", "PUT", kApi + QStringLiteral("Products/UpdateProduct/REF-P-1"),
         [](WriteScreensSettleTest& test) -> QWidget* {
             // The product as the backend holds it now.
             const std::optional<std::vector<ProductModel>> products = QCoro::waitFor(CatalogueRequests::getAllProducts());
             const auto p1 = products ? std::find_if(products->begin(), products->end(),
                                                     [](const ProductModel& product) { return product.productId == QStringLiteral("P-1"); })
                                      : std::vector<ProductModel>::const_iterator();
             if (!products || p1 == products->end()) {
                 ADD_FAILURE() << "the shop's product P-1 did not come";
                 return nullptr;
             }
             auto* page = test.push(new EditProductScreen(*p1));
             fill(page, {{"editProductName", QStringLiteral("Riz parfumé 1 kg (sac)")}});
             return page;
         },
         [](QWidget* form) { click(form, "editProductScreenSave"); }},
        {"CustomerEdit", "PUT", kApi + QStringLiteral("BeneficiaryCustomers/UpdateBeneficiaryCustomer/C-1"),
         [](WriteScreensSettleTest& test) -> QWidget* {
             const std::optional<std::vector<CustomerModel>> customers = QCoro::waitFor(CustomerRequests::getCustomers());
             if (!customers || customers->empty()) {
                 ADD_FAILURE() << "the shop's customers did not come";
                 return nullptr;
             }
             auto* page = test.push(new EditCustomerScreen(customers->front()));
             // What the shop's customer lacks and the form asks for.
             fill(page, {{"editCustomerAddress", QStringLiteral("Kpalimé")}, {"editCustomerEmail", QStringLiteral("kofi.mensah@example.tg")}});
             if (auto* birth = child<BirthDateBox>(page, "editCustomerBirthDate"))
                 birth->setDate(QDate(1990, 5, 1));
             return page;
         },
         [](QWidget* form) { click(form, "editCustomerUpdate"); }},
        {"RegisterDeposit", "POST", kApi + QStringLiteral("CashRegisterSession/AddTransaction"),
         [](WriteScreensSettleTest& test) -> QWidget* { return test.openMovementSheet(FinanceType::recettes); },
         [](QWidget* form) { click(form, "cashMovementSheetValidate"); }},
        {"RegisterWithdrawal", "POST", kApi + QStringLiteral("CashRegisterSession/AddTransaction"),
         [](WriteScreensSettleTest& test) -> QWidget* { return test.openMovementSheet(FinanceType::depenses); },
         [](QWidget* form) { click(form, "cashMovementSheetValidate"); }},
    };
}

} // namespace

// The write's reply is lost and the look-ups made at once find nothing: the form is held, and a
// press sends nothing. Then it settles outside the form's own send.
TEST_P(WriteScreensSettleTest, AfterTheSettleTheFormIsEndedAndSendsNothingMore)
{
    const WriteScreen& row = screen();
    QPointer<QWidget> form = row.open(*this);
    ASSERT_TRUE(form);
    loseReplies();
    row.press(form);
    ASSERT_TRUE(waitUntil([&] { return sent() == 1 && held() && !held()->inFlight && !sending(form); }, 30000))
        << "left unknown: sent " << sent() << ", " << shownMessage().toStdString() << ", last request "
        << (backend->requests().empty() ? std::string() : backend->requests().back().address.toStdString());
    const UnsettledWrite write = *held();
    row.press(form); // held: nothing is sent, the write is looked up
    QTest::qWait(100);
    EXPECT_EQ(sent(), 1) << "sent again while being checked";
    ASSERT_TRUE(form) << "the form stays while its write is checked";
    EXPECT_FALSE(ended(form));

    int expectedRecords = 1;
    switch (settle()) {
    case Settle::foundWhileOpen:
        storeLate();
        UnsettledWriteChecker::instance().start();
        break;
    case Settle::foundAfterRestart: {
        closeForm(form);
        storeLate();
        // The program starts again over the record's file: the write is there, no longer on its way.
        const std::optional<UnsettledWrite> kept =
            UnsettledWrites(OfflineSalesQueueRepository::instance().databasePath()).on(write.target);
        ASSERT_TRUE(kept);
        EXPECT_FALSE(kept->inFlight);
        // Opened again, the form is held (or not opened at all while the write is checked).
        form = row.open(*this);
        if (form)
            row.press(form);
        QTest::qWait(100);
        EXPECT_EQ(sent(), 1) << "sent again from the form opened after the restart";
        UnsettledWriteChecker::instance().start();
        break;
    }
    case Settle::notRecordedPastTheSettleTime: {
        // Past the settle time the form offers its action again (as its deadline tells it): a press
        // looks the write up once more. Not found, the form is given back and its next press sends
        // it (answered this time); when nothing can tell, the merchant is asked and Enter keeps the
        // safe answer: recorded.
        setNowSource([] { return QDateTime::currentDateTime().addSecs(UnsettledWrites::defaultSettleTime.count() + 60); });
        answerAgain();
        for (WriteAction* action : form->findChildren<WriteAction*>())
            action->refresh();
        for (int press = 0; press < 3 && !ended(form) && sent() == 1; ++press) {
            const int lookUps = int(backend->requests().size());
            row.press(form);
            ASSERT_TRUE(waitUntil([&] {
                return ended(form) || sent() == 2 || question()
                       || (int(backend->requests().size()) > lookUps && !sending(form) && !UnsettledWrites::instance().on(write.target));
            })) << "nothing followed the press: " << shownMessage().toStdString();
            if (QWidget* asked = question()) {
                QTest::keyClick(asked, Qt::Key_Return);
                ASSERT_TRUE(waitUntil([&] { return question() == nullptr; }));
            }
            ASSERT_TRUE(waitUntil([&] { return !form || !sending(form); }));
        }
        expectedRecords = sent() - 1;
        break;
    }
    }
    ASSERT_TRUE(waitUntil([&] { return ended(form) && !UnsettledWrites::instance().on(write.target); }, 30000))
        << "the form is still armed after the settle: " << shownMessage().toStdString()
        << (form && form->findChild<WriteAction*>() ? " target " + form->findChild<WriteAction*>()->target().toStdString() + " vs " + write.target.toStdString() : std::string())
        << (UnsettledWrites::instance().on(write.target) ? " (still being checked: " + rec::dump(UnsettledWrites::instance().on(write.target)->identity).toStdString() + ")" : std::string(" (settled)"));
    EXPECT_FALSE(UnsettledWrites::instance().on(write.target));
    const int sentThen = sent();
    if (form)
        row.press(form); // what the form offers once it is cleared
    QTest::qWait(100);
    QCoreApplication::processEvents();
    EXPECT_EQ(sent(), sentThen) << "sent again after the settle";
    EXPECT_EQ(stored(), expectedRecords) << "the backend holds the write once, or not at all when it was taken as recorded";
}

INSTANTIATE_TEST_SUITE_P(WriteScreens, WriteScreensSettleTest,
                         ::testing::Combine(::testing::Range(size_t(0), screens().size()), ::testing::Range(size_t(0), std::size(kSettles))),
                         [](const ::testing::TestParamInfo<std::tuple<size_t, size_t>>& param) {
                             return std::string(screens().at(std::get<0>(param.param)).name) + "_"
                                    + kSettles[std::get<1>(param.param)].name;
                         });
