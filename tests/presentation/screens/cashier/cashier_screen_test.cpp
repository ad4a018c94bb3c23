// The cashier desk through the main screen of a cashier in cashier mode, against the test
// backend: the list and its refresh, cash-in through the payment dialog up to the printed
// receipt, the change credit, cancel and share, the detail sheet and the pending-sale editor.

#include "app/presentation/screens/cashier/cashier_screen.h"

#include "app/config/app_localizations.h"
#include "app/config/app_settings.h"
#include "app/data/offline_sales_queue_repository.h"
#include "app/data/writes/cash_in_look_up.h"
#include "app/data/writes/sale_payment_look_up.h"
#include "app/data/writes/unsettled_write_checker.h"
#include "app/data/writes/write_notices.h"
#include "app/presentation/state/pos_catalogue.h"
#include "app/utils/now_source.h"
#include "app/main/root_view.h"
#include "app/main/root_registry.h"
#include "app/presentation/components/payment_reference_dialog.h"
#include "app/presentation/components/pos_sell_product_tile.h"
#include "app/presentation/components/snack_bar.h"
#include "app/presentation/navigation/message_host.h"
#include "app/presentation/navigation/navigator.h"
#include "app/presentation/screens/auth/register_form_field.h"
#include "app/presentation/screens/cashier/cashier_sale_delegate.h"
#include "app/presentation/screens/cashier/cashier_sale_detail_sheet.h"
#include "app/presentation/screens/cashier/cashier_sale_texts.h"
#include "app/presentation/screens/cashier/edit_pending_sale_screen.h"
#include "app/presentation/screens/selling/payment_dialog.h"
#include "app/presentation/screens/shell/main_screen.h"
#include "app/presentation/screens/shell/tab_screens.h"
#include "app/services/audio/custom_audio_handler.h"
#include "app/services/printing/capability_profile.h"
#include "app/services/printing/escpos_receipt_layout.h"
#include "app/services/printing/windows_raw_printer_service.h"
#include "app/utils/globals.h"
#include "app/utils/unawaited.h"
#include "support/app_root.h"
#include "support/audio_fakes.h"
#include "support/backend_fixture.h"
#include "support/failure_replies.h"
#include "support/fixtures.h"
#include "support/manual_clock.h"
#include "support/named_child.h"
#include "support/private_cups_server.h"
#include "support/screenshots.h"
#include "support/share_fakes.h"
#include "support/state_recorder.h"
#include "support/wait_until.h"
#include "app/data/signed_in_session.h"
#include "support/signed_in_edit.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

using namespace std::chrono_literals;

namespace {

// The backend double records complete addresses and callsTo compares them as whole strings, query
// included. A change in the list's query parameters therefore shows as a count of 0 and not as a
// mismatch message.
const QString kApi = QStringLiteral("https://tg.merchant-backend.test/api/");
const QString kListAddress = kApi + "BeneficiaireTransaction/GetSalesForCashier?onlyPending=true&take=100";
const QString kCashInAddress = kApi + "BeneficiaireTransaction/CashInSale";
const QString kCancelAddress = kApi + "BeneficiaireTransaction/CancelPendingSale";
const QString kChangeAddress = kApi + "BeneficiaireTransaction/RenduMonnaie";
const QString kUpdateAddress = kApi + "BeneficiaireTransaction/UpdatePendingSaleProducts";
// The same name goes to the queues started for the suite and to setPreferredPrinter in the receipt
// test. Both must agree, or the job never reaches the ticket device that test listens on.
const QString kTicketQueue = QStringLiteral("cashier-receipt");

// Builds one row of the desk's list, dated and not yet cashed in.
rec::Json pending(const char* id, const char* reference, double total)
{
    rec::Json sale{{"saleId", id}, {"date", "2024-03-05T09:07:00"}, {"totalAmount", total}, {"isCashedIn", false}};
    // A null reference leaves the key out altogether instead of sending null, which is how the
    // tests get a sale that the desk labels "Réf. —".
    if (reference)
        sale["saleReference"] = reference;
    return sale;
}

// An empty argument gives a reply without sales. The desk then holds an empty list rather than no
// list, so openDesk still sees its sales arrive.
QByteArray listOf(std::initializer_list<rec::Json> sales)
{
    return QByteArray::fromStdString(rec::Json(sales).dump());
}

// The backend's copy of a sale: its lines (name, quantity, unit price), total and remainder.
rec::Json details(const char* id, double total, double remaining, const rec::Json& lines)
{
    // The amount paid is derived: a total of 7500 with 4500 remaining gives 3000 paid. The total
    // is not computed from the lines, so a caller who needs them to agree must pass matching
    // figures. The sale is never marked cashed in here, even with nothing remaining; tests that
    // need that set the key themselves.
    return rec::Json{{"saleId", id},         {"reference", "R-7"},         {"referenceTicket", "R-7"},
                     {"date", "2024-03-05T09:07:00"}, {"totalAmount", total}, {"totalPaid", total - remaining},
                     {"remainingAmount", remaining},  {"statusCode", "03"},   {"isCashedIn", false},
                     {"salesProducts", lines},        {"beneficiaryTransactions", rec::Json::array()}};
}

rec::Json line(const char* id, const char* name, double quantity, double price)
{
    // The price goes out under both keys, so a line reads the same whichever of them the app takes
    // as its unit price.
    return rec::Json{{"productId", id}, {"productName", name}, {"quantity", quantity}, {"productAmount", price}, {"sellingprice", price}};
}

rec::Json customerWithCard()
{
    // The card reference LC-1 comes back in the loyalty payment's expected result, in the address
    // of the balance look-up and in the body of the change credit, so those must change with it.
    // The extra pair of braces around the card makes an array holding one object.
    return rec::Json{{"customerId", "C-1"},
                     {"firstname", "Awa"},
                     {"name", "Mensah"},
                     {"loyaltyCardAssignment", rec::Json::array({{{"points", 12}, {"balance", 0}, {"loyaltycard", {{"reference", "LC-1"}}}}})}};
}

QByteArray dump(const rec::Json& json)
{
    return QByteArray::fromStdString(json.dump());
}

} // namespace

// Runs the desk against a backend double, a simulated network and a clock that moves when a test
// advances it. SetUp installs process-wide hooks (tab factory, share sheet, audio player) that
// point into this object, and TearDown takes them out again. openDesk then builds the app, and the
// helpers act on what the navigator shows. The pointers main and desk belong to the tree under
// root: after root.reset() they are unusable until openDesk sets them again.
class CashierScreenTest : public BackendTest {
protected:
    static void SetUpTestSuite()
    {
        // Started once for the whole suite, not per test. Whether the queues really work is asked
        // by the receipt test alone, so the others run on a machine without cupsd too.
        s_queues = new TicketAndOfficeQueues;
        s_queues->start(kTicketQueue, QStringLiteral("cashier-office"));
    }
    static void TearDownTestSuite() { delete s_queues; }

    void SetUp() override
    {
        // The base part comes first because the steps below already use the session and the
        // backend.
        BackendTest::SetUp();
        signIn();
        // openDesk searches the main screen for a CashierScreen and gives up if there is none, so
        // the signed-in user has to be a cashier in cashier mode before that screen is built.
        editSignedIn([&](ResultModel& record) { record.isCashierMode = true; });
        editSignedIn([&](ResultModel& record) { record.tpeRole = QStringLiteral("Caissier"); });
        editSignedIn([&](ResultModel& record) { record.firstName = QStringLiteral("Ama"); });
        editSignedIn([&](ResultModel& record) { record.beneficiaryName = QStringLiteral("Boutique Awa"); });
        PosCatalogue::instance().clear();
        backend->on("GET", kApi + "setting/GetAllSettings").reply(200, "[]");
        auto player = std::make_unique<RecordingAudioPlayer>();
        // The plain pointer is taken before ownership moves to the handler. It stays good for
        // reading what was played until TearDown replaces the player.
        audio = player.get();
        CustomAudioHandler::instance().setPlayer(std::move(player));
        platform::ShareSheet::setCurrent(&shares);
        // Makes the main screen build its cashier tab with the manual clock, so the periodic
        // refresh happens when a test calls clock.advance and not with real time. The function
        // captures this fixture, so it must not outlive the test.
        TabScreens::factory(TabScreen::cashier) = [this](const AppOwners& owners) { return new CashierScreen(owners, clock); };
    }
    void TearDown() override
    {
        // The screens go first: they still use the clock, the share sheet and the audio player
        // that the next lines take away.
        root.reset();
        TabScreens::factory(TabScreen::cashier) = nullptr;
        platform::ShareSheet::setCurrent(nullptr);
        CustomAudioHandler::instance().setPlayer(nullptr);
        PosCatalogue::instance().clear();
        AppLocalizations::setActiveLanguage(QStringLiteral("fr"));
        BackendTest::TearDown();
    }

    // The main screen on its first tab, once the first list has arrived.
    CashierScreen* openDesk(const QByteArray& list)
    {
        // The list's route has to be in place before the main screen exists, because opening the
        // desk already asks for the list once. A second call in one test builds the new root
        // before the old one is destroyed, so tests that need the old desk gone first call
        // root.reset() themselves.
        backend->on("GET", kListAddress).reply(200, list);
        root = makeAppRoot(network);
        main = new MainScreen(appOwners(), BeneficiaryType::pos);
        root->navigator().pushAndRemoveAll(main);
        desk = main->findChild<CashierScreen*>();
        // ASSERT_NE cannot be used in a function that returns a value, so the check is an EXPECT
        // followed by an explicit return of null. Callers wrap the call in ASSERT_TRUE to stop the
        // test there.
        EXPECT_NE(desk, nullptr);
        if (!desk)
            return nullptr;
        // Collects what the desk says from here on. The desk is also the connection's context, so
        // the link ends with it. The collected messages are not cleared when another desk is
        // opened; tests with several cases clear them before the step they watch.
        QObject::connect(desk, &CashierScreen::messageShown, desk, [this](const QString& text) { messages << text; });
        // The sales are an optional: no value means no list has arrived, while an empty list is a
        // value. Waiting for the value therefore also works for a desk without sales.
        EXPECT_TRUE(waitUntil([&] { return desk->sales().has_value(); }));
        QCoreApplication::processEvents();
        return desk;
    }
    int callsTo(const QString& address) const
    {
        // Counts over all recorded requests, including those of earlier cases in the same test.
        // Loops therefore note the count beforehand and compare with that plus one.
        return int(std::count_if(backend->requests().begin(), backend->requests().end(),
                                 [&](const RecordedRequest& r) { return r.address == address; }));
    }
    // The part of that name on screen, else a hidden one.
    template <typename T = QWidget>
    T* part(const char* name)
    {
        // Searches below the navigator, so pushed screens, sheets and dialogs are found as well.
        // As a hidden part can be returned, a result other than null shows that the part exists;
        // whether the user sees it needs isVisible().
        return shownChildFirst<T>(&root->navigator(), name);
    }
    // Unlike part(), this finds a dialog on screen and nothing else, so null means that no payment
    // dialog is open. The tests wait on it in both senses.
    PaymentDialog* dialog() { return shownChild<PaymentDialog>(&root->navigator(), QStringLiteral("cashierPaymentDialog")); }
    void typeAmount(const QString& text)
    {
        // The dialog must be open, as its pointer is used unchecked. The old amount is selected
        // and deleted, then the new one goes in key by key, so that the field's own input handling
        // runs as it does for a cashier.
        QLineEdit* field = dialog()->amountField()->line();
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Backspace);
        QTest::keyClicks(field, text);
    }
    void click(const char* name)
    {
        auto* button = part<QAbstractButton>(name);
        // A failed assertion leaves this helper and not the calling test, which goes on to its
        // next check.
        ASSERT_NE(button, nullptr) << name;
        // Qt ignores click() on a disabled button, so pressing one here passes without a word.
        // Tests that care about the enabled state check it separately.
        button->click();
        QCoreApplication::processEvents();
    }
    // Presses "Encaisser" on the card of row.
    void pressCashIn(int row)
    {
        // The button on a card is painted by the delegate and is no widget, so its place is worked
        // out: the row's rectangle, the card within it, the button within the card. The click goes
        // to the viewport because those rectangles are in its coordinates. Nothing checks that the
        // button is enabled, which lets tests press it on a sale that is held back.
        QListView* list = desk->listView();
        const QRect card = CashierSaleDelegate::cardRect(list->visualRect(list->model()->index(row, 0)));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, CashierSaleDelegate::buttonRect(card).center());
    }
    static RegisterFormField* fieldOf(QWidget* line)
    {
        // Climbs from the inner line edit to the form field around it, which is the one that knows
        // the error text. The result is null when no such field encloses the widget.
        QWidget* at = line;
        while (at && !qobject_cast<RegisterFormField*>(at))
            at = at->parentWidget();
        return qobject_cast<RegisterFormField*>(at);
    }
    // Matches a whole message, not a part of it. Notices that contain a time are therefore
    // compared with the text built from the write, or searched by a fragment with filter().
    bool said(const QString& text) const { return messages.contains(text); }

    static inline TicketAndOfficeQueues* s_queues = nullptr;
    SimulatedNetwork network;
    // Drives the desk's refresh and the pauses between look-ups. Reply time limits and the
    // backend's delays are not moved by it; they pass in real time.
    ManualClock clock;
    RecordingAudioPlayer* audio = nullptr;
    RecordingShareSheet shares;
    std::unique_ptr<RootView> root;
    MainScreen* main = nullptr;
    CashierScreen* desk = nullptr;
    QStringList messages;
};

TEST_F(CashierScreenTest, TheDeskListsThePendingSalesAndAlertsOnceOnNewOnes)
{
    // S-1 has no reference and S-2 has one. The first row then checks the dash shown for a missing
    // reference.
    ASSERT_TRUE(openDesk(listOf({pending("S-1", nullptr, 12500), pending("S-2", "R-2", 7500)})));
    EXPECT_EQ(main->findChild<QWidget*>(QStringLiteral("cashierScreen"))->isVisible(), true);
    EXPECT_EQ(callsTo(kListAddress), 1);
    const auto* model = desk->listView()->model();
    ASSERT_EQ(model->rowCount(), 2);
    // The expected text has U+202F between the thousands and U+00A0 around the currency's parts.
    // Typed with ordinary spaces it would look the same and fail.
    EXPECT_EQ(model->index(0, 0).data().toString(), QString::fromUtf8("Réf. —, 12\u202F500\u00A0F\u00A0CFA"));
    const CashierSaleItem& first = desk->sales()->front();
    EXPECT_EQ(CashierSaleTexts::_date(first.date), QStringLiteral("05/03/2024 09:07"));
    EXPECT_TRUE(audio->played.isEmpty()); // the first list never alerts
    EXPECT_TRUE(messages.isEmpty());
    saveScreenshots(*root, QStringLiteral("cashier_desk_list"));

    // A refresh bringing two unseen sales alerts once; one bringing nothing new stays quiet.
    backend->on("GET", kListAddress).reply(200, listOf({pending("S-1", nullptr, 12500), pending("S-3", "R-3", 100), pending("S-4", "R-4", 200)}));
    clock.advance(CashierScreen::kRefreshPeriod);
    // The list goes from two sales to three: S-2 has left, S-3 and S-4 are new. The two new ones
    // together must give one sound and one message.
    ASSERT_TRUE(waitUntil([&] { return desk->sales()->size() == 3; }));
    EXPECT_EQ(audio->played, QStringList{CustomAudioHandler::soundPath(CustomAudioHandler::kRequestSound)});
    EXPECT_EQ(messages, QStringList{QStringLiteral("Nouvelle vente à encaisser.")});
    clock.advance(CashierScreen::kRefreshPeriod);
    // Three requests so far: the opening one and two ticks.
    ASSERT_TRUE(waitUntil([&] { return callsTo(kListAddress) == 3; }));
    // The request is recorded before its reply has been handled. The short wait lets the reply
    // land, so that the silence checked next means something.
    QTest::qWait(50);
    EXPECT_EQ(audio->played.size(), 1);

    // No tick while the payment dialog is open.
    backend->on("GET", kApi + "TransactionsDays/GetSaleTransaction/S-1").reply(200, dump(details("S-1", 12500, 12500, rec::Json::array())));
    pressCashIn(0);
    ASSERT_TRUE(waitUntil([&] { return dialog() != nullptr; }));
    EXPECT_TRUE(desk->isBusy());
    // Three periods pass with the dialog open and the count stays at 3, so a desk that is busy
    // skips its ticks and does not save them up.
    clock.advance(3 * CashierScreen::kRefreshPeriod);
    QTest::qWait(50);
    EXPECT_EQ(callsTo(kListAddress), 3);
    // Closing the dialog must free the desk without having sent a cash-in.
    click("paymentDialogClose");
    EXPECT_TRUE(waitUntil([&] { return !desk->isBusy(); }));
    EXPECT_EQ(callsTo(kCashInAddress), 0);

    // A failed refresh keeps the list shown (it is no empty list), so the next good one finds
    // nothing new and stays quiet.
    StateRecorder states(root->registry().get<MerchantBloc>());
    const auto failures = [&] { return states.names().count(QStringLiteral("GetSalesForCashierErrorState")); };
    // Three ways for a refresh to fail: a server error, a connection closed without an answer, and
    // a reply with status 200 whose body is not JSON.
    const std::function<void(Route&)> failing[] = {
        [](Route& list) { list.reply(500, "{}"); },
        [](Route& list) { list.closeWithoutAnswer(); },
        [](Route& list) { list.reply(200, "<html>"); },
    };
    for (const auto& fail : failing) {
        const qsizetype before = failures();
        fail(backend->on("GET", kListAddress));
        clock.advance(CashierScreen::kRefreshPeriod);
        // The failures are awaited through the recorded states, since a failed refresh changes
        // nothing on the desk that a test could wait for.
        ASSERT_TRUE(waitUntil([&] { return failures() == before + 1; }));
        QCoreApplication::processEvents();
        EXPECT_EQ(desk->sales()->size(), 3u);
        // The notice for an empty desk must stay hidden, because a list that could not be read
        // does not mean there is nothing to cash in.
        EXPECT_FALSE(desk->findChild<QLabel*>(QStringLiteral("cashierEmpty"))->isVisible());
        EXPECT_EQ(desk->listView()->model()->rowCount(), 3);
    }
    // The same three sales as before the failures. Had a failure emptied the desk's idea of the
    // known sales, all three would now count as new and the sound would play a second time.
    backend->on("GET", kListAddress).reply(200, listOf({pending("S-1", nullptr, 12500), pending("S-3", "R-3", 100), pending("S-4", "R-4", 200)}));
    const qsizetype loaded = states.names().count(QStringLiteral("GetSalesForCashierSuccessState"));
    clock.advance(CashierScreen::kRefreshPeriod);
    ASSERT_TRUE(waitUntil([&] { return states.names().count(QStringLiteral("GetSalesForCashierSuccessState")) == loaded + 1; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(desk->sales()->size(), 3u);
    EXPECT_EQ(audio->played.size(), 1);
}

// Against a backend that does not answer the list, the ticks do not pile list requests up, nor
// does a pull or a reload asked for meanwhile.
TEST_F(CashierScreenTest, EachTickWaitsForTheLastListAgainstASilentBackend)
{
    // openDesk is not used here, since it waits for a list that never arrives.
    backend->on("GET", kListAddress).hang();
    root = makeAppRoot(network);
    // Attached before the main screen is built, so that the loading state of the opening request
    // is counted too.
    StateRecorder states(root->registry().get<MerchantBloc>());
    main = new MainScreen(appOwners(), BeneficiaryType::pos);
    root->navigator().pushAndRemoveAll(main);
    desk = main->findChild<CashierScreen*>();
    ASSERT_NE(desk, nullptr);
    for (int tick = 0; tick < 5; ++tick)
        clock.advance(CashierScreen::kRefreshPeriod);
    // Six further occasions to ask for the list, five ticks and this explicit load, must leave the
    // count of loading states at the one from the opening.
    desk->_load();
    QCoreApplication::processEvents();
    EXPECT_EQ(states.names().count(QStringLiteral("GetSalesForCashierLoadingState")), 1);
}

// A tick's list that the backend read before a cash-in lands after it: it would show the sale
// cashed in as pending again (as a new one with its sound when the list asked for after the
// cash-in landed first). It is dropped and asked for again. The old list also holds a sale gone
// since (S-5): showing it at all is heard, whichever list lands first.
TEST_F(CashierScreenTest, AListReadBeforeACashInThatLandsAfterItIsDropped)
{
    backend->on("GET", kApi + "TransactionsDays/GetSaleTransaction/S-1").reply(200, dump(details("S-1", 7500, 7500, rec::Json::array())));
    backend->on("POST", kCashInAddress)
        .reply(200, R"({"isSuccess":true,"data":{"saleId":"S-1","totalAmount":7500,"paidAmount":7500,"remainingAmount":0}})");
    ASSERT_TRUE(openDesk(listOf({pending("S-1", "R-7", 7500), pending("S-2", "R-2", 4500)})));
    StateRecorder states(root->registry().get<MerchantBloc>());
    const auto lists = [&] { return states.names().count(QStringLiteral("GetSalesForCashierSuccessState")); };

    // The reply to the next tick is kept back by the backend. It stands for the state before the
    // cash-in, with S-1 still pending and S-5 not yet gone.
    backend->on("GET", kListAddress)
        .reply(200, listOf({pending("S-1", "R-7", 7500), pending("S-2", "R-2", 4500), pending("S-5", "R-5", 900)}))
        .holdUntilReleased();
    clock.advance(CashierScreen::kRefreshPeriod);
    // The tick's request must have reached the backend before the route is replaced below;
    // otherwise it would get the new list and nothing would be held.
    ASSERT_TRUE(waitUntil([&] { return callsTo(kListAddress) == 2; }));
    backend->on("GET", kListAddress).reply(200, listOf({pending("S-2", "R-2", 4500)}));

    pressCashIn(0);
    ASSERT_TRUE(waitUntil([&] { return dialog() != nullptr; }));
    typeAmount(QStringLiteral("7500"));
    click("paymentCash");
    // The cash-in is complete before the old list is released, which fixes the order the test is
    // about.
    ASSERT_TRUE(waitUntil([&] { return said(QStringLiteral("Vente encaissée.")); }));
    backend->releaseHeld();
    // The held list, then the one asked for after the cash-in.
    ASSERT_TRUE(waitUntil([&] { return lists() == 2; }));
    QCoreApplication::processEvents();
    // One sale is left: the held list with its three sales did not replace the list, and S-1 did
    // not come back.
    ASSERT_EQ(desk->sales()->size(), 1u);
    EXPECT_EQ(desk->sales()->front().saleId, QStringLiteral("S-2"));
    EXPECT_TRUE(audio->played.isEmpty());
    EXPECT_FALSE(said(QStringLiteral("Nouvelle vente à encaisser.")));
    // The opening list, the held one and the one asked for after the cash-in; dropping the old
    // list does not start an endless series of requests.
    EXPECT_EQ(callsTo(kListAddress), 3);
}

// Follows one cash-in from the press to the bytes on the printer. The customer hands over 10000
// for a sale of 7500 and the cashier has the change at hand, so the backend must hear of 7500.
TEST_F(CashierScreenTest, CashInSendsWhatIsCollectedThenPrintsTheSaleFromTheBackend)
{
    if (s_queues->isCupsMissing())
        GTEST_SKIP() << "cupsd is not installed (scripts/setup.sh installs it)";
    ASSERT_TRUE(s_queues->isReady()) << s_queues->error().toStdString();
    QCoro::waitFor(WindowsRawPrinterService::setPreferredPrinter(kTicketQueue));
    // The lines add up to the total: 2 x 2500 plus 1 x 2500 is 7500. They reappear on the receipt,
    // since the cash-in's reply carries no lines.
    const rec::Json sale = details("S-1", 7500, 7500, rec::Json::array({line("P-1", "Riz", 2, 2500), line("P-2", "Huile", 1, 2500)}));
    backend->on("GET", kApi + "TransactionsDays/GetSaleTransaction/S-1").reply(200, dump(sale));
    ASSERT_TRUE(openDesk(listOf({pending("S-1", "R-7", 7500)})));

    pressCashIn(0);
    ASSERT_TRUE(waitUntil([&] { return dialog() != nullptr; }));
    EXPECT_EQ(part<QLabel>("paymentDialogTitle")->text(), QStringLiteral("Encaisser R-7 :"));
    typeAmount(QStringLiteral("10000"));
    // 10000 received less 7500 due leaves 2500 to give back.
    EXPECT_EQ(part<QLabel>("paymentChange")->text(), QString::fromUtf8("Monnaie : 2\u202F500\u00A0F\u00A0CFA"));
    // With more typed than is due, the other payment methods are hidden and the dialog offers ways
    // of dealing with the change instead.
    EXPECT_FALSE(part("paymentMethods")->isVisible());
    saveScreenshots(*root, QStringLiteral("cashier_payment_dialog_change"));

    // The reply is held so that the state between sending and answer can be looked at. Its time,
    // 09:30, differs from the sale's 09:07, which shows later which of the two the receipt prints.
    backend->on("POST", kCashInAddress)
        .reply(200, R"({"isSuccess":true,"message":"ok","data":{"saleId":"S-1","saleReference":"R-7","sellerName":"Kofi",)"
                    R"("cashierName":"Ama","cashedInDate":"2024-03-05T09:30:00","totalAmount":7500,"paidAmount":7500,"remainingAmount":0}})")
        .holdUntilReleased();
    const int listsBefore = callsTo(kListAddress);
    click("paymentHaveChange");
    ASSERT_TRUE(waitUntil([&] { return callsTo(kCashInAddress) == 1; }));
    // A copy and not a reference: the requests are kept in a vector that grows as more come in,
    // and growth can move its elements.
    const RecordedRequest cashIn = *std::find_if(backend->requests().begin(), backend->requests().end(),
                                                 [](const RecordedRequest& r) { return r.address == kCashInAddress; });
    // Compares the body as text, so the order of the keys and the form 7500.0 are pinned as well.
    // The amount is what is kept from the 10000, and no key for a reference or a card is sent for
    // plain cash.
    EXPECT_EQ(cashIn.json().dump(), R"({"Transactiontypecode":"03","Amount":7500.0,"Method":"Cash","IsGift":false,"SaleId":"S-1"})");
    // While the backend has not answered, the sale is the one under way.
    EXPECT_EQ(desk->processingSaleId(), QStringLiteral("S-1"));
    backend->releaseHeld();

    ReceiptTicketData expected;
    expected.saleReference = QStringLiteral("R-7");
    // The receipt carries the moment of the cash-in from the reply, not the date of the sale.
    expected.date = *rec::parseIsoDate(QStringLiteral("2024-03-05T09:30:00"));
    expected.sellerName = QStringLiteral("Kofi");
    expected.cashierName = QStringLiteral("Ama");
    expected.lines = {ReceiptLineItem{QStringLiteral("Riz"), 2, 2500, {}}, ReceiptLineItem{QStringLiteral("Huile"), 1, 2500, {}}};
    expected.subtotal = 7500;
    expected.total = 7500;
    // The amount received is the 7500 the backend confirmed as paid; the 10000 typed in the dialog
    // does not appear.
    expected.amountReceived = 7500;
    expected.footerMessage = QStringLiteral("MERCI DE VOTRE FIDÉLITÉ, À BIENTÔT !");
    // The expected bytes come from the same layout class with the settings as loaded, so the test
    // checks which data reaches the receipt and not the layout itself.
    const EscPosReceiptLayout layout(QCoro::waitFor(ReceiptLayoutSettings::load()), ReceiptLanguage::french,
                                     CapabilityProfile::loadForReceipts());
    ASSERT_TRUE(waitUntil([&] { return s_queues->ticketDevice().hasPendingConnections(); }));
    // The printer is a TCP device, and the print job arrives as a connection to it.
    std::unique_ptr<QTcpSocket> device(s_queues->ticketDevice().nextPendingConnection());
    QByteArray job;
    // A job can come in several pieces, so reading goes on until the sender has closed the
    // connection. The read after the loop takes whatever came in with the closing.
    ASSERT_TRUE(waitUntil([&] {
        job += device->readAll();
        return device->state() == QAbstractSocket::UnconnectedState;
    }));
    job += device->readAll();
    // Hex text with spaces makes a difference in the control bytes readable when the comparison
    // fails.
    EXPECT_EQ(job.toHex(' ').toStdString(), layout.build(expected, ReceiptMerchant::fromSession(signedInRecord())).toHex(' ').toStdString());
    ASSERT_TRUE(waitUntil([&] { return said(QStringLiteral("Vente encaissée.")); }));
    EXPECT_FALSE(desk->processingSaleId());
    EXPECT_TRUE(waitUntil([&] { return callsTo(kListAddress) > listsBefore; }));
}

// The backend's copy of the sale has a remainder of 0 although the row in the list says 7500. The
// copy decides: there is nothing to ask for, so the cash-in goes out at once without a dialog.
TEST_F(CashierScreenTest, NothingLeftToPayIsCashedInWithoutDialogAndAMissingPrinterIsSaid)
{
    backend->on("GET", kApi + "TransactionsDays/GetSaleTransaction/S-1").reply(200, dump(details("S-1", 7500, 0, rec::Json::array())));
    backend->on("POST", kCashInAddress).reply(200, R"({"isSuccess":true,"data":{"saleId":"S-1","totalAmount":0}})");
    ASSERT_TRUE(openDesk(listOf({pending("S-1", "R-7", 7500)})));
    pressCashIn(0);
    ASSERT_TRUE(waitUntil([&] { return said(QStringLiteral("Vente encaissée.")); }));
    EXPECT_EQ(dialog(), nullptr);
    EXPECT_EQ(backend->requests().back().address == kCashInAddress || callsTo(kCashInAddress) == 1, true);
    const auto cashIn = std::find_if(backend->requests().begin(), backend->requests().end(),
                                     [](const RecordedRequest& r) { return r.address == kCashInAddress; });
    // Without a payment the body holds the sale's id alone, with no amount of 0 and no method.
    EXPECT_EQ(cashIn->json().dump(), R"({"SaleId":"S-1"})");
    // Both messages in this order: the printer is looked for before the success is announced, and
    // its absence does not turn the cash-in into a failure.
    EXPECT_EQ(messages, (QStringList{QStringLiteral("Aucune imprimante configurée. Configurez-en une depuis les paramètres d'impression."),
                                     QStringLiteral("Vente encaissée.")}));
}

// Opens the payment dialog directly, without a sale on the desk, and compares its result with the
// expected one for every button. The second half covers input that must be refused while the
// dialog stays open.
TEST_F(CashierScreenTest, ThePaymentDialogGivesWhatTheChoiceMeans)
{
    ASSERT_TRUE(openDesk(listOf({})));
    const AppOwners owners = root->owners();
    const std::optional<CustomerModel> customer = CustomerModel::fromMap(customerWithCard());
    struct Case {
        const char* name;
        bool withCustomer;
        const char* typed;
        std::function<void()> choose;
        // No value means that the dialog is closed without a payment.
        std::optional<CashierPaymentResult> expected;
    };
    // Fills in the dialog that asks for a payment reference. The label is typed for the "other"
    // method alone; a null label leaves the field untouched. Submitting goes through the dialog's
    // own method and not through a button.
    const auto reference = [this](const char* label, const char* typed) {
        ASSERT_TRUE(waitUntil([&] { return part("paymentReferenceDialog") != nullptr; }));
        auto* dialogBox = part<PaymentReferenceDialog>("paymentReferenceDialog");
        if (label)
            QTest::keyClicks(dialogBox->labelField()->line(), QString::fromUtf8(label));
        QTest::keyClicks(dialogBox->referenceField()->line(), QString::fromUtf8(typed));
        dialogBox->_submit();
    };
    const auto result = [](const char* method, const char* code, double amount, std::optional<QString> ref = {},
                           std::optional<QString> card = {}, bool gift = false) {
        return CashierPaymentResult{QString::fromUtf8(method), QString::fromUtf8(code), amount, std::move(ref), std::move(card), gift, {}};
    };
    // The due amount is 7500 throughout. An exact 7500 and a partial 5000 are passed on as typed,
    // while 10000 with the change at hand gives 7500. A gift and a sale on credit both give 0 and
    // are told apart by the gift flag. An "other" payment takes the typed label as its method, or
    // "Other" when there is none.
    const Case cases[] = {
        {"cash, exact", false, "7500", [&] { click("paymentCash"); }, result("Cash", "03", 7500)},
        {"cash, partial", false, "5000", [&] { click("paymentCash"); }, result("Cash", "03", 5000)},
        {"cash, more than due", false, "10000", [&] { click("paymentHaveChange"); }, result("Cash", "03", 7500)},
        {"gift", true, "7500",
         [&] {
             click("paymentGiftRadio");
             QLineEdit* reason = part<QLineEdit>("paymentGiftReason");
             // "court" has 5 characters where at least 10 are needed, so the first press shows the
             // error and keeps the dialog open. The second typing continues the text to "court
             // mais fidele", 17 characters, which passes.
             QTest::keyClicks(reason, QStringLiteral("court"));
             click("paymentGiftValidate");
             EXPECT_EQ(fieldOf(reason)->errorText(), QStringLiteral("Au moins 10"));
             QTest::keyClicks(reason, QStringLiteral(" mais fidele"));
             click("paymentGiftValidate");
         },
         result("Cash", "03", 0, {}, {}, true)},
        {"cheque", false, "7500", [&] { click("paymentCheque"); reference(nullptr, "CHQ-1"); }, result("Cheque", "03", 7500, QStringLiteral("CHQ-1"))},
        {"other, named", false, "7500", [&] { click("paymentOther"); reference("Virement", "V-9"); }, result("Virement", "03", 7500, QStringLiteral("V-9"))},
        {"other, unnamed", false, "7500", [&] { click("paymentOther"); reference(nullptr, "V-10"); }, result("Other", "03", 7500, QStringLiteral("V-10"))},
        {"mobile money", false, "7500", [&] { click("paymentMobileMoney"); reference(nullptr, "MM-1"); },
         result("MobileMoney", "03", 7500, QStringLiteral("MM-1"))},
        {"loyalty card", true, "7500", [&] { click("paymentFidelityCard"); click("paymentLoyaltyValidate"); },
         result("", "04", 7500, {}, QStringLiteral("LC-1"))},
        {"credit with a customer", true, "0",
         [&] {
             // With a customer and an amount of 0 the credit choice is already selected, so
             // confirming is all that is left to do.
             EXPECT_TRUE(part<QAbstractButton>("paymentCreditRadio")->isChecked());
             click("paymentCreditConfirm");
         },
         result("Cash", "03", 0)},
        {"cancelled reference", false, "7500", [&] { click("paymentCheque"); reference(nullptr, ""); click("paymentReferenceClose"); }, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The outer optional tells whether the dialog has finished, the inner one whether it gave
        // a payment. With a single optional, a dialog closed without a choice would look like one
        // that is still open.
        std::optional<std::optional<CashierPaymentResult>> got;
        std::optional<CustomerModel> buyer;
        if (c.withCustomer)
            buyer = customer;
        // The coroutine uses this lambda's captured references, so the lambda and the locals must
        // live until the dialog has closed. The wait for got further down sees to that before the
        // next case begins.
        const auto run = [&]() -> QCoro::Task<> {
            got = co_await showCashierPaymentDialog(desk, owners, buyer, {}, QStringLiteral("R-7"), 7500, 7500);
        };
        unawaited(run());
        ASSERT_TRUE(waitUntil([&] { return dialog() != nullptr; }));
        typeAmount(QString::fromUtf8(c.typed));
        c.choose();
        ASSERT_TRUE(waitUntil([&] { return got.has_value(); }));
        ASSERT_EQ(got->has_value(), c.expected.has_value());
        if (!c.expected)
            continue;
        const CashierPaymentResult& r = **got;
        EXPECT_EQ(r.method, c.expected->method);
        EXPECT_EQ(r.transactionTypeCode, c.expected->transactionTypeCode);
        EXPECT_EQ(r.amount, c.expected->amount);
        EXPECT_EQ(r.paymentReference, c.expected->paymentReference);
        EXPECT_EQ(r.loyaltyCardReference, c.expected->loyaltyCardReference);
        EXPECT_EQ(r.isGift, c.expected->isGift);
        // Gives the closed dialog a moment to go away, so that dialog() in the next case does not
        // find the old one.
        QTest::qWait(10);
    }

    // Refused without closing: 0 without a customer, mobile money offline.
    std::optional<std::optional<CashierPaymentResult>> got;
    // One dialog serves all the refusals below. As long as got has no value, none of them has
    // closed it.
    const auto run = [&]() -> QCoro::Task<> {
        got = co_await showCashierPaymentDialog(desk, owners, std::nullopt, {}, std::nullopt, 7500, 7500);
    };
    unawaited(run());
    ASSERT_TRUE(waitUntil([&] { return dialog() != nullptr; }));
    EXPECT_EQ(part<QLabel>("paymentDialogTitle")->text(), QStringLiteral("Encaisser :"));
    // Without a customer there is nobody to owe the money, so an amount of 0 is an error under the
    // field and not a sale on credit.
    typeAmount(QStringLiteral("0"));
    click("paymentCash");
    EXPECT_EQ(dialog()->amountField()->errorText(), QStringLiteral("Donnée invalide"));
    // A scanner emptying a long code into the field: refused, never a cash-in of -9.2e18.
    typeAmount(QStringLiteral("99999999999999999999"));
    click("paymentCash");
    EXPECT_EQ(dialog()->amountField()->errorText(), QStringLiteral("Montant trop long (12 chiffres au plus)"));
    EXPECT_FALSE(got.has_value());
    typeAmount(QStringLiteral("7500"));
    network.setOnline(false);
    // The press is part of the condition, so it is repeated until the message about the
    // unreachable server is on screen.
    ASSERT_TRUE(waitUntil([&] {
        click("paymentMobileMoney");
        auto* bar = qobject_cast<SnackBarMessage*>(root->navigator().messages().current());
        return bar && bar->text().startsWith(QStringLiteral("Nous n'avons pas pu accéder au serveur."));
    }));
    EXPECT_NE(dialog(), nullptr);
    EXPECT_FALSE(got.has_value());
    click("paymentDialogClose");
    // Closing with the cross finishes the dialog, giving the outer value, but without a payment
    // inside.
    EXPECT_TRUE(waitUntil([&] { return got.has_value() && !got->has_value(); }));
}

// The customer pays 10000 for 7500 and wants the 2500 put on the loyalty card. If the cash-in was
// refused or its outcome is unknown, crediting the card would give away money that was never
// recorded as received.
TEST_F(CashierScreenTest, TheChangeIsCreditedOnlyAfterTheCashInSucceeded)
{
    rec::Json sale = details("S-1", 7500, 7500, rec::Json::array({line("P-1", "Riz", 3, 2500)}));
    sale["customer"] = customerWithCard();
    backend->on("GET", kApi + "TransactionsDays/GetSaleTransaction/S-1").reply(200, dump(sale));
    backend->on("POST", kChangeAddress).reply(200, R"({"isSuccess":true,"message":"Monnaie créditée"})");
    // The card's balance, read just before the credit.
    backend->on("GET", kApi + "BeneficiaryCustomers/SearchCustomerByPhoneOrLoyaltyCard/LC-1").reply(200, dump(rec::Json::array({customerWithCard()})));
    struct Case {
        const char* name;
        int status;
        const char* reply;
        const char* message; // how it starts
        int credits;
    };
    // The accepted case has to stay last: the credits are counted over the whole test, so the
    // expected counts run 0, 0, 1.
    const Case cases[] = {
        {"refused", 200, R"({"isSuccess":false,"message":"Vente déjà encaissée"})", "Vente déjà encaissée", 0},
        // A server error says nothing of the cash-in: it is being checked, and nothing is credited.
        {"a server error", 500, "{}", "L'encaissement est en cours de vérification jusqu'à", 0},
        {"accepted", 200, R"({"isSuccess":true,"data":{"saleId":"S-1","totalAmount":7500,"paidAmount":7500}})", "Monnaie créditée", 1},
    };
    ASSERT_TRUE(openDesk(listOf({pending("S-1", "R-7", 7500)})));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The server error leaves an unsettled write on S-1, which would hold back the press of
        // the following case.
        UnsettledWrites::instance().removeAll();
        messages.clear();
        backend->on("POST", kCashInAddress).reply(c.status, c.reply);
        pressCashIn(0);
        ASSERT_TRUE(waitUntil([&] { return dialog() != nullptr; }));
        typeAmount(QStringLiteral("10000"));
        click("paymentGiveChange");
        // The refused case passes through this dialog as well, so confirming the credit here does
        // not yet send it.
        ASSERT_TRUE(waitUntil([&] { return part("changeCreditDialog") != nullptr; }));
        click("changeCreditValidate");
        ASSERT_TRUE(waitUntil([&] {
            // Compares the beginning alone, because the notice of a running check ends with a
            // time.
            return std::any_of(messages.begin(), messages.end(), [&](const QString& m) { return m.startsWith(QString::fromUtf8(c.message)); });
        })) << messages.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(callsTo(kChangeAddress), c.credits);
        // The sale must no longer be under way before the next case presses its button again.
        ASSERT_TRUE(waitUntil([&] { return !desk->processingSaleId(); }));
    }
    // The credit need not be the last request, since others may follow it. If it is not, it is
    // looked up by its address.
    const RecordedRequest credit = backend->requests().back().address == kChangeAddress
                                       ? backend->requests().back()
                                       : *std::find_if(backend->requests().begin(), backend->requests().end(),
                                                       [](const RecordedRequest& r) { return r.address == kChangeAddress; });
    // The credit is the difference, 10000 less 7500, on the card of the sale's customer.
    EXPECT_EQ(credit.json().dump(), R"({"customerCardReference":"LC-1","Amount":2500.0})");
    // Searched from the end to get the accepted cash-in and not the refused one. Its amount is
    // what the sale owed, so the change is not recorded twice, once in the sale and once on the
    // card.
    const auto cashIn = std::find_if(backend->requests().rbegin(), backend->requests().rend(),
                                     [](const RecordedRequest& r) { return r.address == kCashInAddress; });
    EXPECT_EQ(cashIn->json()["Amount"], 7500.0);
}

// A cash-in whose reply is lost goes through the record of unsettled writes: the sale, read again,
// tells it by what was sent. Found, it shows as after its answer; not found (or not readable) it is
// being checked until its settle time: the sale's button says so and a press sends nothing. Past
// the settle time a look-up that still finds it owing what it did lets it be cashed in again; one
// that cannot tell asks first, "Annuler" being the default.
TEST_F(CashierScreenTest, ACashInWhoseReplyIsLostIsBeingCheckedUntilItSettles)
{
    const QString saleAddress = kApi + "TransactionsDays/GetSaleTransaction/S-1";
    const rec::Json owed = details("S-1", 7500, 7500, rec::Json::array({line("P-1", "Riz", 3, 2500)}));
    rec::Json cashed = details("S-1", 7500, 0, rec::Json::array({line("P-1", "Riz", 3, 2500)}));
    cashed["isCashedIn"] = true;
    // Part-paid before this cash-in, which the backend did not record: still owes 4500 of 7500.
    const rec::Json partPaid = details("S-1", 7500, 4500, rec::Json::array({line("P-1", "Riz", 3, 2500)}));
    // offered: the look-up shows the sale owing as before, and the payment dialog opens again.
    // asked: the look-up cannot tell, and the cashier is asked first. found: the cash-in turns out
    // to be recorded.
    enum class Past { offered, asked, found };
    struct Case {
        const char* name;
        bool timeLimit;                     // the reply never comes (else the connection closes)
        std::optional<rec::Json> saleAfter; // the backend's copy once it has the cash-in; none: unreadable
        bool found;                         // the look-up at once finds the cash-in
        Past pastSettleTime = Past::offered; // what a press does once the settle time has passed
        bool readAtPress = true;            // the sale's details answer when "Encaisser" is pressed
    };
    // In the cases closed by the connection the drop comes after 1000 ms, before the limit of 1500
    // ms; with the time limit the reply never comes. The part-paid copy owes 4500 of 7500, which
    // proves nothing when the amount owed before was not read: it may come from this cash-in or
    // from an earlier payment.
    const Case cases[] = {
        {"recorded, connection closed", false, cashed, true},
        {"recorded, time limit reached", true, cashed, true},
        {"not recorded yet", false, owed, false, Past::offered},
        {"the sale cannot be read", false, std::nullopt, false, Past::asked},
        // Without the details at the press, what the sale owed before is not known: a part-paid
        // sale owing less than its card's total tells nothing; only one marked cashed in does.
        {"part-paid, details unread at the press", false, partPaid, false, Past::asked, false},
        {"recorded, details unread at the press", false, cashed, true, Past::found, false},
    };
    saleReplyTimeLimit = 1500ms; // past the connection's drop, so that each case ends its own way
    // The record holds writes by target, one per sale, whatever their kind. The tests use this key
    // to see whether the sale is held.
    const QString target = QStringLiteral("sale:S-1");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears what the previous case left on record, and then removes its desk before the
        // routes change, so that the old desk cannot send requests that this case would count.
        UnsettledWrites::instance().removeAll();
        root.reset();
        if (c.readAtPress)
            backend->on("GET", saleAddress).reply(200, dump(owed));
        else
            backend->on("GET", saleAddress).reply(500, "{}");
        Route& cashIn = backend->on("POST", kCashInAddress);
        if (c.timeLimit)
            cashIn.hang();
        else
            cashIn.closeWithoutAnswer().after(1000ms); // recorded, then the connection drops
        ASSERT_TRUE(openDesk(listOf({pending("S-1", "R-7", 7500)})));
        UnsettledWriteChecker::instance().stop(); // the look-ups are the desk's own
        messages.clear();
        const int before = callsTo(kCashInAddress);
        pressCashIn(0);
        ASSERT_TRUE(waitUntil([&] { return dialog() != nullptr; }));
        typeAmount(QStringLiteral("7500"));
        click("paymentHaveChange");
        ASSERT_TRUE(waitUntil([&] { return callsTo(kCashInAddress) == before + 1; }));
        // The entry exists by the time the request arrives, so a terminal that stops in between
        // still knows of a cash-in that may have gone through.
        EXPECT_TRUE(UnsettledWrites::instance().on(target)) << "entered before it is sent";
        // The backend has the cash-in: from now on its copy of the sale shows what it did with it.
        if (c.saleAfter)
            backend->on("GET", saleAddress).reply(200, dump(*c.saleAfter));
        else
            backend->on("GET", saleAddress).reply(500, "{}");
        // The reply limit runs in real time and the pauses between look-ups on the manual clock,
        // so the clock is pushed on at every poll. The wait ends on success, on a released target
        // or on the first notice of a running check, whichever comes first.
        ASSERT_TRUE(waitUntil([&] {
            clock.advance(100ms); // the pauses between look-ups
            return !desk->processingSaleId() && (said(QStringLiteral("Vente encaissée.")) || !UnsettledWrites::instance().on(target) ||
                                                 messages.filter(QStringLiteral("en cours de vérification")).size() == 1);
        }, 30000));
        EXPECT_FALSE(said(QStringLiteral("Encaissement échoué."))) << "a cash-in the backend may hold is never reported failed";
        EXPECT_EQ(callsTo(kCashInAddress), before + 1);
        if (c.found) {
            ASSERT_TRUE(waitUntil([&] { return said(QStringLiteral("Vente encaissée.")); }));
            EXPECT_FALSE(UnsettledWrites::instance().on(target));
            continue;
        }
        // Keeps a copy of the entry, as the notice expected after the restart is built from it.
        const std::optional<UnsettledWrite> write = UnsettledWrites::instance().on(target);
        ASSERT_TRUE(write);
        EXPECT_FALSE(said(QStringLiteral("Vente encaissée."))) << "a cash-in the backend may not hold is never reported done";
        EXPECT_TRUE(desk->delegate()->isBeingChecked(QStringLiteral("S-1")));
        EXPECT_FALSE(desk->delegate()->cashInEnabled(desk->sales()->front()));
        saveScreenshots(*root, QStringLiteral("cashier_cash_in_being_checked"));

        // A restart: the record opened again over its file still holds the cash-in, with what
        // tells it apart; a new desk says it is being checked and sends nothing.
        {
            // A second record opened over the same database file sees what was stored and not what
            // the first one has in memory, which is what a restarted app would find.
            UnsettledWrites reopened(OfflineSalesQueueRepository::instance().databasePath());
            const std::optional<UnsettledWrite> held = reopened.on(target);
            ASSERT_TRUE(held);
            EXPECT_EQ(held->kind, QLatin1String(CashInWrite::kind));
            // The request itself is over; what is missing is the knowledge of its outcome.
            EXPECT_FALSE(held->inFlight);
            const CashInSent sent = CashInSent::fromIdentity(held->identity);
            EXPECT_EQ(sent.payment.amount, 7500);
            // The amount owed before is stored only if the sale's details could be read at the
            // press. Its absence is what later makes a part-paid copy inconclusive.
            EXPECT_EQ(sent.payment.owedBefore.has_value(), c.readAtPress);
        }
        root.reset();
        ASSERT_TRUE(openDesk(listOf({pending("S-1", "R-7", 7500)})));
        UnsettledWriteChecker::instance().stop();
        EXPECT_TRUE(desk->delegate()->isBeingChecked(QStringLiteral("S-1")));
        messages.clear();
        // The button of a held sale can still be pressed. The press gives the notice and must open
        // no dialog and send no second cash-in.
        pressCashIn(0);
        const QString notice = unsettledWriteNotice(*write);
        ASSERT_TRUE(waitUntil([&] { return said(notice) && !desk->isBusy(); }));
        EXPECT_EQ(dialog(), nullptr);
        EXPECT_EQ(callsTo(kCashInAddress), before + 1);

        // Past the settle time.
        setNowSource([] { return QDateTime::currentDateTime().addSecs(UnsettledWrites::defaultSettleTime.count() + 60); });
        // The second attempt gets a refusal, a clear answer. The offered case can then show that
        // such an answer releases the sale.
        backend->on("POST", kCashInAddress).reply(200, R"({"isSuccess":false,"message":"Refus"})");
        messages.clear();
        pressCashIn(0);
        switch (c.pastSettleTime) {
        case Past::offered:
            ASSERT_TRUE(waitUntil([&] { return dialog() != nullptr; }));
            EXPECT_TRUE(said(QStringLiteral("L'encaissement n'a pas été enregistré : vous pouvez recommencer.")));
            typeAmount(QStringLiteral("7500"));
            click("paymentHaveChange");
            ASSERT_TRUE(waitUntil([&] { return said(QStringLiteral("Refus")); }));
            // One cash-in from the start of the case and one from the new attempt.
            EXPECT_EQ(callsTo(kCashInAddress), before + 2);
            EXPECT_FALSE(UnsettledWrites::instance().on(target)) << "a refusal is settled";
            break;
        case Past::asked: {
            ASSERT_TRUE(waitUntil([&] { return part("undecidedWrite") != nullptr; }));
            // Enter takes the default: "Annuler".
            QTest::keyClick(part("undecidedWrite"), Qt::Key_Return);
            ASSERT_TRUE(waitUntil([&] { return part("undecidedWrite") == nullptr && !desk->isBusy(); }));
            EXPECT_EQ(dialog(), nullptr);
            // Declining sends nothing, so the count stays where the lost cash-in left it.
            EXPECT_EQ(callsTo(kCashInAddress), before + 1);
            EXPECT_FALSE(UnsettledWrites::instance().on(target)) << "answered, the target is released";
            break;
        }
        // Not reached: the case with this value finds its cash-in at once and has already gone on
        // to the next one above.
        case Past::found:
            break;
        }
        // Returns to the real time, since the next case would otherwise find its fresh entry
        // already past the settle time.
        setNowSource({});
    }
}

// The backend records a cash-in long after the desk gave up: the desk's look-up finds nothing yet
// and the sale stays being checked; the record's later look-up finds it, and the desk shows it as
// after an answer (receipt, "Vente encaissée.", the list read again). Meanwhile the sale details
// page offers no payment towards the sale, and a payment still being checked from that page holds
// the desk's sale back in turn. The backend holds one cash-in.
TEST_F(CashierScreenTest, ACashInRecordedLateIsFoundAndHoldsBackEveryPaymentTowardsTheSale)
{
    const QString saleAddress = kApi + "TransactionsDays/GetSaleTransaction/S-1";
    const rec::Json owed = details("S-1", 7500, 7500, rec::Json::array({line("P-1", "Riz", 3, 2500)}));
    rec::Json cashed = details("S-1", 7500, 0, rec::Json::array({line("P-1", "Riz", 3, 2500)}));
    cashed["isCashedIn"] = true;
    // The payment line with the amount of 7500 is what ties this copy of the sale to the cash-in
    // that was sent.
    cashed["beneficiaryTransactions"] = rec::Json::array({{{"beneficiaryTransactionId", "T-1"}, {"amount", 7500}, {"method", "Cash"}}});
    // The desk gives up after 300 ms while the backend answers after 1500 ms, so the answer comes
    // too late to be used.
    saleReplyTimeLimit = 300ms;
    backend->on("GET", saleAddress).reply(200, dump(owed));
    backend->on("POST", kCashInAddress).reply(200, R"({"isSuccess":true})").after(1500ms);
    ASSERT_TRUE(openDesk(listOf({pending("S-1", "R-7", 7500)})));
    // With the background checks stopped, the later look-up happens when checkNow is called below
    // and not at some moment in between.
    UnsettledWriteChecker::instance().stop();
    pressCashIn(0);
    ASSERT_TRUE(waitUntil([&] { return dialog() != nullptr; }));
    typeAmount(QStringLiteral("7500"));
    click("paymentHaveChange");
    const QString target = QStringLiteral("sale:S-1");
    ASSERT_TRUE(waitUntil([&] {
        clock.advance(100ms);
        return !desk->processingSaleId() && messages.filter(QStringLiteral("en cours de vérification")).size() == 1;
    }, 30000));
    const std::optional<UnsettledWrite> write = UnsettledWrites::instance().on(target);
    ASSERT_TRUE(write);
    EXPECT_EQ(write->kind, QLatin1String(CashInWrite::kind));

    // Another payment towards the sale from another screen is not entered either.
    EXPECT_FALSE(UnsettledWrites::instance().enter(SalePaymentWrite::kind, salePaymentTarget(QStringLiteral("S-1")), {}));

    // Recorded: the sale shows the payment line of the amount sent.
    backend->on("GET", saleAddress).reply(200, dump(cashed));
    messages.clear();
    EXPECT_EQ(QCoro::waitFor(UnsettledWriteChecker::instance().checkNow(write->id)).outcome, WriteOutcome::done);
    // The desk did not ask for this look-up, but it still announces the result, because it follows
    // the record and not just its own requests.
    ASSERT_TRUE(waitUntil([&] { return said(QStringLiteral("Vente encaissée.")); }));
    EXPECT_FALSE(UnsettledWrites::instance().on(target));
    EXPECT_FALSE(desk->delegate()->isBeingChecked(QStringLiteral("S-1")));
    EXPECT_EQ(callsTo(kCashInAddress), 1);

    // A payment from the sale details page still being checked holds the desk's sale back.
    const std::optional<qint64> payment =
        UnsettledWrites::instance().enter(SalePaymentWrite::kind, target, SalePaymentSent{QStringLiteral("S-1"), 500}.toIdentity());
    ASSERT_TRUE(payment);
    // Turns the entry from one being sent into one whose outcome is unknown, as after a lost reply
    // on the details page.
    UnsettledWrites::instance().markUnknown(*payment);
    QCoreApplication::processEvents();
    EXPECT_TRUE(desk->delegate()->isBeingChecked(QStringLiteral("S-1")));
    // With the sale unreadable, the look-up made at the press cannot settle the payment, so the
    // notice remains as the answer.
    backend->on("GET", saleAddress).reply(500, "{}");
    messages.clear();
    pressCashIn(0);
    ASSERT_TRUE(waitUntil([&] { return said(unsettledWriteNotice(*UnsettledWrites::instance().find(*payment))) && !desk->isBusy(); }));
    EXPECT_EQ(dialog(), nullptr);
    EXPECT_EQ(callsTo(kCashInAddress), 1);
}

// A cash-in refused by the backend, or whose connection is refused before anything is sent, is
// settled at once: not being checked, and the sale may be cashed in again.
TEST_F(CashierScreenTest, ARefusedOrNeverSentCashInIsSettledAtOnce)
{
    const QString saleAddress = kApi + "TransactionsDays/GetSaleTransaction/S-1";
    backend->on("GET", saleAddress).reply(200, dump(details("S-1", 7500, 7500, rec::Json::array())));
    ASSERT_TRUE(openDesk(listOf({pending("S-1", "R-7", 7500)})));
    struct Case {
        const char* name;
        std::function<void()> route;
        QString said;
    };
    // The refusing host comes last because nothing in the loop lifts it again. The sale's details
    // cannot be read in that case either, and the payment dialog must open all the same.
    const Case cases[] = {
        {"refused with a reason", [&] { backend->on("POST", kCashInAddress).reply(200, R"({"isSuccess":false,"message":"Déjà encaissée"})"); },
         QStringLiteral("Déjà encaissée")},
        {"refused by its status", [&] { backend->on("POST", kCashInAddress).reply(400, R"({"message":"Montant invalide"})"); },
         QStringLiteral("Montant invalide")},
        {"connection refused", [&] { backend->refuse(QStringLiteral("tg.merchant-backend.test")); },
         QStringLiteral("Le serveur est injoignable : l'encaissement n'a pas été envoyé. Vous pouvez réessayer.")},
    };
    // Put back after every case, so that a change to the settings during one case does not carry
    // over into the next.
    const AppSettings reachable = AppSettings::current();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.route();
        messages.clear();
        pressCashIn(0);
        ASSERT_TRUE(waitUntil([&] { return dialog() != nullptr; }));
        typeAmount(QStringLiteral("7500"));
        click("paymentHaveChange");
        ASSERT_TRUE(waitUntil([&] { return said(c.said) && !desk->processingSaleId(); }));
        // In all three cases it is certain that nothing was recorded, so no entry may remain that
        // would hold the sale back.
        EXPECT_FALSE(UnsettledWrites::instance().on(QStringLiteral("sale:S-1")));
        EXPECT_TRUE(desk->delegate()->cashInEnabled(desk->sales()->front()));
        AppSettings::setCurrent(reachable);
    }
}

TEST_F(CashierScreenTest, CancelAsksFirstAndShareCopiesTheSaleText)
{
    ASSERT_TRUE(openDesk(listOf({pending("S-1", "R-7", 12500)})));
    // A copy, because the desk's list is replaced by every reload while the same sale is used to
    // the end of the test.
    const CashierSaleItem sale = desk->sales()->front();
    // The refusal comes first, while the sale is still there to be cancelled a second time.
    for (const bool accepted : {false, true}) {
        SCOPED_TRACE(accepted);
        messages.clear();
        backend->on("POST", kCancelAddress).reply(200, accepted ? R"({"isSuccess":true})" : R"({"isSuccess":false})");
        backend->on("GET", kApi + "TransactionsDays/GetSaleTransaction/S-1").reply(200, dump(details("S-1", 12500, 12500, rec::Json::array())));
        const int lists = callsTo(kListAddress);
        // Started without waiting for it: the coroutine stops at the question, which the test
        // itself has to answer.
        unawaited(desk->_cancelPending(sale));
        ASSERT_TRUE(waitUntil([&] { return part("cashierCancelDialog") != nullptr; }));
        click("cashierCancelYes");
        ASSERT_TRUE(waitUntil([&] { return !messages.isEmpty(); }));
        EXPECT_EQ(messages.front(), accepted ? QStringLiteral("Vente annulée.") : QStringLiteral("L'annulation de la vente a été refusée par le serveur."));
        EXPECT_EQ(backend->lastRequest().address == kCancelAddress || accepted, true);
        if (accepted) {
            EXPECT_TRUE(waitUntil([&] { return callsTo(kListAddress) > lists; }));
        }
    }
    const auto cancel = std::find_if(backend->requests().begin(), backend->requests().end(),
                                     [](const RecordedRequest& r) { return r.address == kCancelAddress; });
    EXPECT_EQ(cancel->json().dump(), R"({"SaleId":"S-1"})");

    // "Non" sends nothing.
    unawaited(desk->_cancelPending(sale));
    ASSERT_TRUE(waitUntil([&] { return part("cashierCancelDialog") != nullptr; }));
    click("cashierCancelNo");
    // Leaves time for a request sent by mistake to show up in the count, which must stay at the
    // two from the loop.
    QTest::qWait(30);
    EXPECT_EQ(callsTo(kCancelAddress), 2);

    desk->_share(sale);
    ASSERT_EQ(shares.shared.size(), 1);
    // The row has no seller, which the text shows as "-". The total is written with the thousands
    // separator but without the currency.
    EXPECT_EQ(shares.shared.front().text, QString::fromUtf8("Vente R-7\nDate: 05/03/2024 09:07\nVendeur: -\nTotal: 12\u202F500"));
    EXPECT_EQ(messages.back(), QStringLiteral("Texte copié."));
}

// A cancellation whose reply is lost may have been carried out: the sale is read again by its id
// before anything is said. Cancelled or gone, it was cancelled; anything else (still pending, as
// the backend may not have stored it yet, another sale's copy, no answer) leaves it being checked:
// neither cancelled again nor cashed in, also once the list has been read anew, until it settles.
TEST_F(CashierScreenTest, ACancellationWhoseReplyIsLostIsLookedUpBeforeAnythingIsSaid)
{
    const QString saleAddress = kApi + "TransactionsDays/GetSaleTransaction/S-1";
    rec::Json cancelled = details("S-1", 7500, 7500, rec::Json::array());
    // The status alone makes this copy a cancelled sale; the amount owed is unchanged at 7500 and
    // must not mislead the look-up.
    cancelled["statusCode"] = "02";
    const rec::Json stillPending = details("S-1", 7500, 7500, rec::Json::array());
    // Says cancelled but under another id. Accepting it would report a cancellation on the
    // strength of a different sale.
    rec::Json another = cancelled;
    another["saleId"] = "S-9";
    const QString done = QStringLiteral("Vente annulée.");
    struct Case {
        const char* name;
        size_t loss; // in lostReplies()
        int status;  // of the sale's look-up
        std::optional<rec::Json> saleAfter;
        bool cancelledNow;
    };
    // The index picks the way the reply is lost: 0 no reply, 1 a closed connection, 2 a page from
    // a proxy. A 404 on the look-up counts as cancelled because the sale is gone, while a 500 says
    // nothing about the sale and leaves it held.
    const Case cases[] = {
        {"cancelled, no reply", 0, 200, cancelled, true},
        {"gone, connection closed", 1, 404, std::nullopt, true},
        {"still pending, a proxy's page", 2, 200, stillPending, false},
        {"another sale's copy", 1, 200, another, false},
        {"the sale cannot be read", 0, 500, std::nullopt, false},
    };
    saleReplyTimeLimit = 500ms;
    ASSERT_TRUE(openDesk(listOf({pending("S-1", "R-7", 7500)})));
    const CashierSaleItem sale = desk->sales()->front();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UnsettledWrites::instance().removeAll();
        messages.clear();
        lostReplies()[c.loss].lose(backend->on("POST", kCancelAddress));
        // The pending sale until the cancellation was sent, then what the case says.
        const int cancels = callsTo(kCancelAddress);
        // The answer is chosen when the request arrives: until the cancellation has been sent the
        // sale is pending, afterwards the case decides. The captures are copies, since the route
        // stays registered after the loop's variables are gone.
        backend->on("GET", saleAddress).answerWith([this, c, cancels, stillPending](const RecordedRequest&) {
            if (callsTo(kCancelAddress) == cancels)
                return Route().reply(200, dump(stillPending));
            return Route().reply(c.status, c.saleAfter ? dump(*c.saleAfter) : QByteArray("{}"));
        });
        const int listCalls = callsTo(kListAddress);
        unawaited(desk->_cancelPending(sale));
        ASSERT_TRUE(waitUntil([&] { return part("cashierCancelDialog") != nullptr; }));
        click("cashierCancelYes");
        ASSERT_TRUE(waitUntil([&] { return !messages.isEmpty(); }, 30000));
        EXPECT_EQ(callsTo(kCancelAddress), cancels + 1);
        if (c.cancelledNow) {
            // The whole list is compared, so no notice of a running check may come before the
            // success.
            EXPECT_EQ(messages, QStringList{done});
            EXPECT_TRUE(waitUntil([&] { return callsTo(kListAddress) > listCalls; }));
            continue;
        }
        const std::optional<UnsettledWrite> write = UnsettledWrites::instance().on(QStringLiteral("sale:S-1"));
        ASSERT_TRUE(write);
        EXPECT_EQ(messages, QStringList{checkingWriteNotice(*write)});

        // The list read anew still holds the sale: it is neither cancelled again nor cashed in.
        backend->on("GET", kListAddress).reply(200, listOf({pending("S-1", "R-7", 7500)}));
        const int lists = callsTo(kListAddress);
        // A tick can be skipped while the desk is busy, so the clock is advanced again at every
        // poll until a new list has been asked for.
        ASSERT_TRUE(waitUntil([&] {
            clock.advance(CashierScreen::kRefreshPeriod);
            return callsTo(kListAddress) > lists;
        }));
        messages.clear();
        // A second attempt at the same cancellation must end in a message, without the question
        // and without a request.
        unawaited(desk->_cancelPending(sale));
        ASSERT_TRUE(waitUntil([&] { return !messages.isEmpty() && !desk->isBusy(); }, 30000));
        QCoreApplication::processEvents();
        EXPECT_EQ(part("cashierCancelDialog"), nullptr);
        EXPECT_EQ(callsTo(kCancelAddress), cancels + 1);
        EXPECT_TRUE(UnsettledWrites::instance().on(QStringLiteral("sale:S-1")).has_value());
    }
}

// A sale whose cash-in is under way, or got no answer that tells, is neither cancelled nor
// edited: the first is refused at once; the second is looked up first, and while the backend's
// copy cannot be read nothing is sent.
TEST_F(CashierScreenTest, ASaleIsNeitherCancelledNorEditedWhileItsCashInRunsOrIsUnconfirmed)
{
    const QString saleAddress = kApi + "TransactionsDays/GetSaleTransaction/S-1";
    const rec::Json owed = details("S-1", 7500, 7500, rec::Json::array({line("P-1", "Riz", 3, 2500)}));
    const QString running = QStringLiteral("Encaissement en cours : attendez sa fin.");
    const QString checking = QStringLiteral("Pas de réponse du serveur : vérification de l'encaissement…");
    // The record's notice: "L'encaissement est en cours de vérification jusqu'à …".
    const QString unknown = QStringLiteral("being checked");
    struct Case {
        const char* name;
        bool hangs; // the cash-in never answers (else its connection closes and the sale cannot be read)
        bool edit;  // else cancel
        QStringList said;
    };
    const Case cases[] = {
        {"cash-in under way, cancel", true, false, {running}},
        {"cash-in under way, edit", true, true, {running}},
        {"cash-in unconfirmed, cancel", false, false, {checking, unknown}},
        {"cash-in unconfirmed, edit", false, true, {checking, unknown}},
    };
    const auto notice = [] {
        const std::optional<UnsettledWrite> write = UnsettledWrites::instance().on(QStringLiteral("sale:S-1"));
        return write ? unsettledWriteNotice(*write) : QString();
    };
    // The hanging cases have to try the cancellation or the edit before this limit ends the
    // cash-in, as the sale would then no longer count as under way.
    saleReplyTimeLimit = 500ms;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        root.reset();
        UnsettledWrites::instance().removeAll();
        // In the hanging cases the sale's details answer, so the refusal comes from the running
        // cash-in alone. In the others they fail, so no look-up can settle the write.
        if (c.hangs)
            backend->on("GET", saleAddress).reply(200, dump(owed));
        else
            backend->on("GET", saleAddress).reply(500, "{}");
        Route& cashIn = backend->on("POST", kCashInAddress);
        if (c.hangs)
            cashIn.hang();
        else
            cashIn.closeWithoutAnswer();
        ASSERT_TRUE(openDesk(listOf({pending("S-1", "R-7", 7500)})));
        const CashierSaleItem sale = desk->sales()->front();
        const int cashIns = callsTo(kCashInAddress);
        pressCashIn(0);
        ASSERT_TRUE(waitUntil([&] { return dialog() != nullptr; }));
        typeAmount(QStringLiteral("7500"));
        click("paymentHaveChange");
        ASSERT_TRUE(waitUntil([&] { return callsTo(kCashInAddress) == cashIns + 1; }));
        if (c.hangs) {
            ASSERT_TRUE(desk->processingSaleId().has_value());
        } else {
            // What the cash-in's own end says: it is being checked.
            const auto checkingNotice = [] {
                const std::optional<UnsettledWrite> write = UnsettledWrites::instance().on(QStringLiteral("sale:S-1"));
                return write ? checkingWriteNotice(*write) : QString();
            };
            ASSERT_TRUE(waitUntil([&] { return said(checkingNotice()) && !desk->processingSaleId(); }, 30000));
        }

        messages.clear();
        const int cancels = callsTo(kCancelAddress);
        // Looks for both the question and the editor, whichever action is tried, so that opening
        // the wrong one is noticed too.
        const auto offered = [&] {
            return part("cashierCancelDialog") != nullptr || part("editPendingSaleScreen") != nullptr;
        };
        if (c.edit)
            unawaited(desk->_editPending(sale, SaleHistoryModel::fromMap(owed)));
        else
            unawaited(desk->_cancelPending(sale));
        // Also ends when something is offered, so a sale that is wrongly let through fails at the
        // check below and not by running out of time.
        ASSERT_TRUE(waitUntil([&] { return messages.size() >= c.said.size() || offered(); }));
        QCoreApplication::processEvents();
        EXPECT_FALSE(offered()) << "neither the cancel question nor the editor";
        QStringList expected = c.said;
        expected.replaceInStrings(unknown, notice());
        // The order counts: an unconfirmed cash-in first announces the look-up and then, as that
        // fails, says that the check goes on.
        EXPECT_EQ(messages, expected);
        EXPECT_EQ(callsTo(kCancelAddress), cancels);
        EXPECT_EQ(callsTo(kUpdateAddress), 0);
        EXPECT_FALSE(desk->isBusy());
    }
}

// Opens the sheet on a sale already cashed in and then on a pending one. It fills in two steps:
// the row's data at once, the backend's copy when it arrives.
TEST_F(CashierScreenTest, TheSheetShowsTheBackendsCopyOfTheSale)
{
    rec::Json cashed = pending("S-2", "R-2", 4500);
    cashed["isCashedIn"] = true;
    cashed["cashierName"] = "Ama";
    rec::Json paid = details("S-2", 4500, 0, rec::Json::array({line("P-1", "Riz", 3, 1500)}));
    paid["customer"] = rec::Json{{"customerId", "C-2"}, {"name", "Mensah"}};
    // The first payment does not count, so the sheet must take its method from the second. That
    // name is padded with blanks, which have to be trimmed before it is recognised; the sheet
    // shows "Chèque" for it.
    paid["beneficiaryTransactions"] = rec::Json::array({{{"method", "Cash"}, {"transactionstatus", "03"}}, {{"method", " BankCard "}, {"transactionstatus", "01"}}});
    // The delay of 300 ms leaves time to see the sheet while it is loading.
    backend->on("GET", kApi + "TransactionsDays/GetSaleTransaction/S-2").reply(200, dump(paid)).after(300ms);
    ASSERT_TRUE(openDesk(listOf({pending("S-1", "R-7", 12500), cashed})));

    unawaited(desk->_openDetails(desk->sales()->at(1)));
    ASSERT_TRUE(waitUntil([&] { return part("cashierSaleSheet") != nullptr; }));
    auto* sheet = part<CashierSaleDetailSheet>("cashierSaleSheet");
    EXPECT_TRUE(sheet->isLoading());
    ASSERT_TRUE(waitUntil([&] { return !sheet->isLoading(); }));
    QCoreApplication::processEvents();
    EXPECT_EQ(part<QLabel>("cashierSheetMethod")->text(), QStringLiteral("Chèque"));
    EXPECT_EQ(part<QLabel>("cashierSheetCustomer")->text(), QStringLiteral("Mensah"));
    // Quantity and amount of the line belong together: 3 x 1500 is the 4500 checked next.
    EXPECT_EQ(part<QLabel>("cashierSheetLineName")->text(), QStringLiteral("Riz x3"));
    EXPECT_EQ(part<QLabel>("cashierSheetLineAmount")->text(), QString::fromUtf8("4\u202F500\u00A0F\u00A0CFA"));
    EXPECT_NE(part("cashierSheetPrint"), nullptr);
    saveScreenshots(*root, QStringLiteral("cashier_sale_sheet"));
    click("cashierSaleSheetClose");
    ASSERT_TRUE(waitUntil([&] { return part("cashierSaleSheet") == nullptr; }));

    // Only cancelled payments: "-". A pending sale: "Modifier" waits for the details.
    paid["beneficiaryTransactions"] = rec::Json::array({{{"method", "Cash"}, {"transactionstatus", "03"}}});
    EXPECT_EQ(CashierSaleTexts::_paymentMethodLabel(true, SaleHistoryModel::fromMap(paid)), QStringLiteral("-"));
    // For a sale not yet cashed in the method is still open, whatever payments its copy lists.
    EXPECT_EQ(CashierSaleTexts::_paymentMethodLabel(false, SaleHistoryModel::fromMap(paid)), QStringLiteral("À définir à l'encaissement"));
    backend->on("GET", kApi + "TransactionsDays/GetSaleTransaction/S-1").reply(200, dump(paid)).after(300ms);
    unawaited(desk->_openDetails(desk->sales()->at(0)));
    ASSERT_TRUE(waitUntil([&] { return part("cashierSheetEdit") != nullptr; }));
    // Editing needs the lines, which come with the details, whereas cashing in reads the sale for
    // itself and is offered at once.
    EXPECT_FALSE(part<QPushButton>("cashierSheetEdit")->isEnabled());
    EXPECT_TRUE(part<QPushButton>("cashierSheetCashIn")->isEnabled());
    ASSERT_TRUE(waitUntil([&] { return part<QPushButton>("cashierSheetEdit")->isEnabled(); }));
}

// Drives the editor through its own methods: quantities, added products, the total, leaving with
// unsaved changes, and a refused save followed by an accepted one.
TEST_F(CashierScreenTest, TheEditorChangesLinesAndSavesThem)
{
    ProductModel added;
    added.productId = QStringLiteral("P-9");
    added.name = QStringLiteral("Sucre");
    added.sellingPrice = 600;
    ASSERT_TRUE(openDesk(listOf({})));
    rec::Json sale = details("S-1", 4000, 4000, rec::Json::array({line("P-1", "Riz", 2, 1500), line("P-2", "Huile", 1.5, 1000)}));
    // With the ticket's reference empty, the title has to fall back on the sale's other reference,
    // R-7.
    sale["referenceTicket"] = "";
    auto* editor = new EditPendingSaleScreen(SaleHistoryModel::fromMap(sale));
    std::optional<std::optional<SaleHistoryModel>> closed;
    bool saved = false;
    QObject::connect(editor, &EditPendingSaleScreen::saved, editor, [&] { saved = true; });
    const auto wait = [&]() -> QCoro::Task<> {
        // The push finishes when the editor leaves the navigator, so closed gets its value at that
        // moment and not before.
        co_await root->navigator().push(editor);
        closed.emplace();
    };
    unawaited(wait());
    QTest::qWait(20);
    EXPECT_EQ(editor->findChild<QLabel*>(QStringLiteral("editPendingSaleTitle"))->text(), QStringLiteral("Réf. R-7"));

    // Quantities may be fractions. A step down that would reach 0 or less is ignored: 1.5 goes to
    // 0.5 and stays there, 2 goes to 1 and stays there. Taking a line out is a separate action
    // with its own question.
    editor->_changeQuantity(1, -1); // 1.5 -> 0.5
    EXPECT_EQ(editor->items()[1].quantity.toDouble(), 0.5);
    editor->_changeQuantity(1, -1); // nothing below
    EXPECT_EQ(editor->items()[1].quantity.toDouble(), 0.5);
    editor->_changeQuantity(0, -1); // 2 -> 1
    editor->_changeQuantity(0, -1); // at 1 nothing
    EXPECT_EQ(editor->items()[0].quantity.toDouble(), 1);
    editor->_addProduct(added);
    // Adding the same product again raises the quantity of its line to 2 instead of making a
    // fourth line.
    editor->_addProduct(added);
    ASSERT_EQ(editor->items().size(), 3u);
    EXPECT_EQ(editor->items()[2].quantity.toDouble(), 2);
    EXPECT_FALSE(editor->items()[2].promoPrice);

    // 2 x 1500 and 1 x 1000 at 800.
    rec::Json promoted = sale;
    promoted["salesProducts"] = rec::Json::array({line("P-1", "Riz", 2, 1500)});
    auto* second = new EditPendingSaleScreen(SaleHistoryModel::fromMap(promoted));
    ProductModel discounted;
    discounted.productId = QStringLiteral("P-5");
    discounted.name = QStringLiteral("Lait");
    discounted.sellingPrice = 1000;
    discounted.discountPrice = 800;
    second->_addProduct(discounted);
    // 2 x 1500 is 3000, and the added product counts with its discount price of 800 instead of
    // 1000, which makes 3800.
    EXPECT_EQ(second->_total(), 3800);
    EXPECT_EQ(second->findChild<QLabel*>(QStringLiteral("editPendingSaleTotal"))->text(), QString::fromUtf8("3\u202F800\u00A0F\u00A0CFA"));
    // This editor was never pushed, so no navigator will delete it.
    delete second;
    saveScreenshots(*root, QStringLiteral("cashier_pending_sale_editor"));

    // Back with edits asks; "Non" keeps the editor.
    editor->onBackRequested();
    ASSERT_TRUE(waitUntil([&] { return part("yesDialogOk") != nullptr; }));
    click("yesDialogNo");
    QTest::qWait(20);
    EXPECT_FALSE(closed.has_value());

    // A refused save keeps the lines, saying the backend's words; an accepted one closes with the sale.
    backend->on("PUT", kUpdateAddress).reply(400, R"({"message":"Produit épuisé"})");
    backend->on("GET", kApi + "TransactionsDays/GetSaleTransaction/S-1").reply(200, dump(sale));
    QCoro::waitFor(editor->_save());
    EXPECT_EQ(qobject_cast<SnackBarMessage*>(root->navigator().messages().current())->text(), QStringLiteral("Produit épuisé"));
    EXPECT_EQ(editor->items().size(), 3u);
    EXPECT_FALSE(closed.has_value());
    backend->on("PUT", kUpdateAddress).reply(200, dump(rec::Json{{"isSuccess", true}, {"saleHistoryDetail", sale}}));
    backend->on("GET", kApi + "TransactionsDays/GetSaleTransaction/S-1").reply(200, dump(sale));
    QCoro::waitFor(editor->_save());
    EXPECT_TRUE(waitUntil([&] { return closed.has_value(); }));
    EXPECT_TRUE(saved);
    // Searched from the end because the refused save was sent to the same address before.
    const rec::Json sent = std::find_if(backend->requests().rbegin(), backend->requests().rend(), [](const RecordedRequest& r) {
                               return r.address == kUpdateAddress;
                           })->json();
    EXPECT_EQ(sent["SaleId"], "S-1");
    ASSERT_EQ(sent["Products"].size(), 3u);
    // The added product comes after the two original lines, with the quantity of 2 from adding it
    // twice.
    EXPECT_EQ(sent["Products"][2]["Productid"], "P-9");
    EXPECT_EQ(sent["Products"][2]["Quantity"], 2);
}

// A saved edit leaves with the sale as it now stands: the one the reply carries, or, when the
// reply holds none of this sale, the sale read again by its id.
TEST_F(CashierScreenTest, ASavedEditLeavesWithTheSaleAsItNowStands)
{
    const QString saleAddress = kApi + "TransactionsDays/GetSaleTransaction/S-1";
    // The three copies differ in their totals, 3000, 1500 and 1400, so the sale the editor leaves
    // with shows where it was taken from.
    const rec::Json sale = details("S-1", 3000, 3000, rec::Json::array({line("P-1", "Riz", 2, 1500)}));
    const rec::Json inReply = details("S-1", 1500, 1500, rec::Json::array({line("P-1", "Riz", 1, 1500)}));
    const rec::Json readAgain = details("S-1", 1400, 1400, rec::Json::array({line("P-1", "Riz", 1, 1400)}));
    const struct {
        const char* name;
        rec::Json reply;
        // Also tells which cases need a further read: those pointing at readAgain are the ones
        // where the reply holds no usable copy of this sale.
        const rec::Json* left; // the sale the page leaves with
    } cases[] = {
        {"the sale in the reply", {{"isSuccess", true}, {"saleHistoryDetail", inReply}}, &inReply},
        {"in PascalCase", {{"IsSuccess", true}, {"SaleHistoryDetail", inReply}}, &inReply},
        {"no sale in the reply", {{"isSuccess", true}}, &readAgain},
        {"a sale without id", {{"isSuccess", true}, {"saleHistoryDetail", {{"saleId", "  "}}}}, &readAgain},
        {"another sale", {{"isSuccess", true}, {"saleHistoryDetail", details("S-2", 900, 900, rec::Json::array())}}, &readAgain},
    };
    ASSERT_TRUE(openDesk(listOf({})));
    backend->on("GET", saleAddress).reply(200, dump(readAgain));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto* editor = new EditPendingSaleScreen(SaleHistoryModel::fromMap(sale));
        std::optional<SaleHistoryModel> left;
        QObject::connect(editor, &EditPendingSaleScreen::saved, editor, [&](const SaleHistoryModel& s) { left = s; });
        unawaited(root->navigator().push(editor));
        ASSERT_TRUE(waitUntil([&] { return part("editPendingSaleScreen") != nullptr; }));
        // Changes the quantity from 2 to 1, the quantity that the reply's copy and the one read
        // again both show.
        editor->_changeQuantity(0, -1);
        backend->on("PUT", kUpdateAddress).reply(200, dump(c.reply));
        QCoro::waitFor(editor->_save());
        ASSERT_TRUE(waitUntil([&] { return part("editPendingSaleScreen") == nullptr; }));
        ASSERT_TRUE(left.has_value());
        EXPECT_EQ(left->toJson(), SaleHistoryModel::fromMap(*c.left).toJson());
        const std::vector<RecordedRequest>& sent = backend->requests();
        const auto edit = std::find_if(sent.rbegin(), sent.rend(), [&](const RecordedRequest& r) { return r.address == kUpdateAddress; });
        // From the end of the requests back to the edit means those sent after it. One read is
        // expected if the reply could not be used and none if it could.
        const auto readsAfter = std::count_if(sent.rbegin(), edit, [&](const RecordedRequest& r) { return r.address == saleAddress; });
        EXPECT_EQ(readsAfter, c.left == &readAgain ? 1 : 0);
    }
}

// An edit whose reply is lost may have been saved: the sale is read again by its id. With the
// lines sent it was saved (the editor closes with it); anything else (its old lines, as the
// backend may not have stored it yet, other lines, another sale's copy, no answer) leaves it being
// checked: the editor keeps its lines, Save is held, and a later look-up that finds it closes it.
TEST_F(CashierScreenTest, AnEditWhoseReplyIsLostIsLookedUpBeforeAnythingIsSaid)
{
    const QString saleAddress = kApi + "TransactionsDays/GetSaleTransaction/S-1";
    // The editor raises the quantity from 2 to 3, so 3 means saved, 2 means the old lines and 1
    // lines that somebody else may have set.
    const rec::Json before = details("S-1", 3000, 3000, rec::Json::array({line("P-1", "Riz", 2, 1500)}));
    const rec::Json after = details("S-1", 4500, 4500, rec::Json::array({line("P-1", "Riz", 3, 1500)}));
    const rec::Json other = details("S-1", 1500, 1500, rec::Json::array({line("P-1", "Riz", 1, 1500)}));
    // Holds exactly the lines that were sent, but under another id, so matching lines alone must
    // not count as saved.
    rec::Json another = after;
    another["saleId"] = "S-9";
    struct Case {
        const char* name;
        size_t loss; // in lostReplies()
        int status;  // of the sale's look-up
        std::optional<rec::Json> saleAfter;
        bool savedNow;
    };
    const Case cases[] = {
        {"saved, connection closed", 1, 200, after, true},
        {"saved, no reply", 0, 200, after, true},
        {"not stored yet, a proxy's page", 2, 200, before, false},
        {"other lines", 1, 200, other, false},
        {"another sale's copy", 1, 200, another, false},
        {"the sale cannot be read", 2, 500, std::nullopt, false},
    };
    saleReplyTimeLimit = 500ms;
    ASSERT_TRUE(openDesk(listOf({})));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UnsettledWrites::instance().removeAll();
        // Removes the previous case's message, so that the one read further down can only come
        // from this case.
        root->navigator().messages().removeCurrentSnackBar();
        // The editor is deleted once it has closed. The guarded pointer then turns null, which the
        // waits below can test without touching freed memory.
        QPointer<EditPendingSaleScreen> editor = new EditPendingSaleScreen(SaleHistoryModel::fromMap(before), clock);
        std::optional<SaleHistoryModel> saved;
        QObject::connect(editor, &EditPendingSaleScreen::saved, editor, [&](const SaleHistoryModel& sale) { saved = sale; });
        bool closed = false;
        const auto wait = [&]() -> QCoro::Task<> {
            co_await root->navigator().push(editor);
            closed = true;
        };
        unawaited(wait());
        editor->_changeQuantity(0, 1); // 2 -> 3
        lostReplies()[c.loss].lose(backend->on("PUT", kUpdateAddress));
        const int updates = callsTo(kUpdateAddress);
        // Shared with the route's function, which stays registered after this case has ended and
        // must not refer to a local variable.
        auto stored = std::make_shared<bool>(false);
        // Answers in three stages: the old lines until the edit has been sent, then what the case
        // prescribes, and the new lines once the test sets stored.
        backend->on("GET", saleAddress).answerWith([this, c, updates, before, after, stored](const RecordedRequest&) {
            if (*stored)
                return Route().reply(200, dump(after));
            if (callsTo(kUpdateAddress) == updates)
                return Route().reply(200, dump(before));
            return Route().reply(c.status, c.saleAfter ? dump(*c.saleAfter) : QByteArray("{}"));
        });
        unawaited(editor->_save());
        // Saving ends either with the editor closed or with the editor open and no longer saving,
        // and both have to stop the wait.
        ASSERT_TRUE(waitUntil([&] { return closed || !editor || !editor->isSaving(); }, 30000));
        EXPECT_EQ(callsTo(kUpdateAddress), updates + 1);
        if (c.savedNow) {
            ASSERT_TRUE(waitUntil([&] { return closed; }));
            ASSERT_TRUE(saved.has_value());
            EXPECT_EQ(saved->salesProducts.front().quantity.toDouble(), 3);
            continue;
        }
        EXPECT_FALSE(saved.has_value());
        EXPECT_FALSE(closed);
        const std::optional<UnsettledWrite> write = UnsettledWrites::instance().on(QStringLiteral("sale:S-1"));
        ASSERT_TRUE(write);
        auto* bar = qobject_cast<SnackBarMessage*>(root->navigator().messages().current());
        ASSERT_NE(bar, nullptr);
        EXPECT_EQ(bar->text(), checkingWriteNotice(*write));
        EXPECT_EQ(editor->items().front().quantity.toDouble(), 3); // the lines stay as edited
        EXPECT_FALSE(editor->findChild<QPushButton*>(QStringLiteral("editPendingSaleSave"))->isEnabled()) << "Save is held";
        // The backend stored it late: the background look-up finds it and the editor closes with it.
        *stored = true;
        // Runs the look-up by the write's id, although the editor itself has stopped asking.
        QCoro::waitFor(UnsettledWriteChecker::instance().checkNow(write->id));
        ASSERT_TRUE(waitUntil([&] { return closed; }));
        ASSERT_TRUE(saved.has_value());
        EXPECT_EQ(saved->salesProducts.front().quantity.toDouble(), 3);
        // The late success comes from reading the sale; the edit has not been sent a second time.
        EXPECT_EQ(callsTo(kUpdateAddress), updates + 1);
    }
}

TEST_F(CashierScreenTest, TheEditorRefusesToSaveNoLine)
{
    ASSERT_TRUE(openDesk(listOf({})));
    rec::Json sale = details("S-1", 1500, 1500, rec::Json::array({line("P-1", "Riz", 1, 1500)}));
    auto* editor = new EditPendingSaleScreen(SaleHistoryModel::fromMap(sale));
    unawaited(root->navigator().push(editor));
    QTest::qWait(20);
    // Removing a line asks first, so the call is left running while the test presses the button.
    unawaited(editor->_removeAt(0));
    ASSERT_TRUE(waitUntil([&] { return part("yesDialogOk") != nullptr; }));
    click("yesDialogOk");
    ASSERT_TRUE(waitUntil([&] { return editor->items().empty(); }));
    // Counts requests to all addresses, since a save without lines must send nothing at all, not
    // even a read of the sale.
    const int requests = int(backend->requests().size());
    QCoro::waitFor(editor->_save());
    EXPECT_EQ(qobject_cast<SnackBarMessage*>(root->navigator().messages().current())->text(),
              QStringLiteral("La vente doit contenir au moins un produit."));
    EXPECT_EQ(int(backend->requests().size()), requests);
}

// Follows the sale from the sheet into the editor and back to the desk. The sheet closes as the
// editor opens, and the desk has to notice the save to ask for its list again.
TEST_F(CashierScreenTest, TheSheetHandsItsLoadedSaleToTheEditorAndTheDeskReloadsAfterASave)
{
    rec::Json sale = details("S-1", 3000, 3000, rec::Json::array({line("P-1", "Riz", 2, 1500)}));
    backend->on("GET", kApi + "TransactionsDays/GetSaleTransaction/S-1").reply(200, dump(sale));
    ASSERT_TRUE(openDesk(listOf({pending("S-1", "R-7", 3000)})));
    unawaited(desk->_openDetails(desk->sales()->front()));
    ASSERT_TRUE(waitUntil([&] { return part("cashierSheetEdit") != nullptr && part<QPushButton>("cashierSheetEdit")->isEnabled(); }));
    // Counted after the sheet has loaded, so that a second read made by the editor would show.
    const int reads = callsTo(kApi + "TransactionsDays/GetSaleTransaction/S-1");
    click("cashierSheetEdit");
    ASSERT_TRUE(waitUntil([&] { return part<EditPendingSaleScreen>("editPendingSaleScreen") != nullptr; }));
    auto* editor = part<EditPendingSaleScreen>("editPendingSaleScreen");
    EXPECT_TRUE(waitUntil([&] { return part("cashierSaleSheet") == nullptr; }));
    EXPECT_EQ(callsTo(kApi + "TransactionsDays/GetSaleTransaction/S-1"), reads); // the sheet's copy is used
    ASSERT_EQ(editor->items().size(), 1u);
    editor->_changeQuantity(0, 1);
    backend->on("PUT", kUpdateAddress).reply(200, dump(rec::Json{{"isSuccess", true}, {"saleHistoryDetail", sale}}));
    const int lists = callsTo(kListAddress);
    unawaited(editor->_save());
    ASSERT_TRUE(waitUntil([&] { return callsTo(kListAddress) > lists; }));
    EXPECT_TRUE(waitUntil([&] { return part("editPendingSaleScreen") == nullptr; }));
}

// On a cashier's terminal no selling screen has loaded the catalogue: the picker loads it.
TEST_F(CashierScreenTest, ThePickerLoadsTheCatalogueNobodyLoadedYet)
{
    // Starts from a complete product as the backend sends it and changes what matters here: the id
    // of the line, no variants, and no picture for the grid to fetch.
    rec::Json product = rec::parse(readFixture(QStringLiteral("pos/product.json")));
    product["productid"] = "P-9";
    product["name"] = "Sucre";
    product["HasVariants"] = false;
    product["imageUrl"] = nullptr;
    product["file"] = nullptr;
    backend->on("GET", kApi + "Products/GetAllProducts").reply(200, dump(rec::Json::array({product})));
    // The test means something only with an empty catalogue; SetUp clears it, as it is shared by
    // the whole process.
    ASSERT_TRUE(PosCatalogue::instance().products().empty());
    ASSERT_TRUE(openDesk(listOf({})));
    auto* editor = new EditPendingSaleScreen(SaleHistoryModel::fromMap(details("S-1", 600, 600, rec::Json::array({line("P-9", "Sucre", 1, 600)}))));
    unawaited(root->navigator().push(editor));
    unawaited(editor->_openProductPicker());
    ASSERT_TRUE(waitUntil([&] { return part("pendingSalePickerGrid") != nullptr; }));
    auto* grid = part<PosProductGridView>("pendingSalePickerGrid");
    ASSERT_TRUE(waitUntil([&] { return grid->model()->rowCount() == 1; }));
    EXPECT_TRUE(grid->isVisible());
    EXPECT_FALSE(part("pendingSalePickerEmpty")->isVisible());
}

// With the catalogue already filled, the picker shows it filtered by what may be sold and by the
// search text, and a tap adds a product without closing the sheet.
TEST_F(CashierScreenTest, ThePickerOffersTheSellableProductsAndAddsATappedOne)
{
    ProductModel sugar;
    sugar.productId = QStringLiteral("P-9");
    sugar.name = QStringLiteral("Sucre");
    sugar.sellingPrice = 600;
    // A copy of the first product whose name also contains "Sucre", so the sellable flag is what
    // keeps it out of the grid.
    ProductModel hidden = sugar;
    hidden.productId = QStringLiteral("P-10");
    hidden.name = QStringLiteral("Sucre en vrac");
    hidden.isSellable = false;
    PosCatalogue::instance().putNow(makeProductList({sugar, hidden}));
    ASSERT_TRUE(openDesk(listOf({})));
    auto* editor = new EditPendingSaleScreen(SaleHistoryModel::fromMap(details("S-1", 600, 600, rec::Json::array({line("P-9", "Sucre", 1, 600)}))));
    unawaited(root->navigator().push(editor));
    QTest::qWait(20);
    unawaited(editor->_openProductPicker());
    ASSERT_TRUE(waitUntil([&] { return part("pendingSalePickerGrid") != nullptr; }));
    auto* grid = part<PosProductGridView>("pendingSalePickerGrid");
    // Lets the grid lay itself out, since the tap further down needs the real place of its tile.
    QTest::qWait(50);
    EXPECT_EQ(grid->model()->rowCount(), 1);
    QTest::keyClicks(part<QLineEdit>("pendingSalePickerSearch"), QStringLiteral("zzz"));
    EXPECT_TRUE(part("pendingSalePickerEmpty")->isVisible());
    part<QLineEdit>("pendingSalePickerSearch")->clear();
    // Clearing the search brings back the one sellable product, not both.
    ASSERT_EQ(grid->model()->rowCount(), 1);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(0, 0)).center());
    // The sale already has a line for P-9, so the tap raises it from 1 to 2 and adds no second
    // line.
    ASSERT_TRUE(waitUntil([&] { return editor->items().front().quantity.toDouble() == 2; }));
    EXPECT_EQ(qobject_cast<SnackBarMessage*>(root->navigator().messages().current())->text(), QStringLiteral("Sucre ajouté"));
    EXPECT_NE(part("pendingSalePicker"), nullptr); // the sheet stays for more
}
