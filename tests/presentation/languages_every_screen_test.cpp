// Every screen in French, in English and in the test run's pseudo-language, opened as a merchant
// opens it: each tab of the point of sale, the ticketing and the restaurant (the history and its
// inner tabs, the check-in, the statistics, the order desk and its products), the sign-in, the
// register's sheets (also while a write of theirs is being checked), the card and mobile-money
// pages, the cashier's desk, an order's details, the printer wizard, the catalogue's edit pages
// (a product, a category, a customer's details and form) and the detail pages of a sale of the
// seller report, a ticket sale, a cash-in and a subscription. In a language no text of the other
// one is shown, painted or read out of a list's rows; in the pseudo-language every word comes from
// the catalogue or is data (the backend's, the merchant's).
#include "app/config/app_localizations.h"
#include "app/data/models/numeric_payment/operator_model.h"
#include "app/main/root_registry.h"
#include "app/presentation/components/full_screen_loader.h"
#include "app/presentation/components/loader.h"
#include "app/presentation/navigation/message_host.h"
#include "app/presentation/screens/auth/login_screen.h"
#include "app/presentation/screens/auth/register_form_field.h"
#include "app/presentation/screens/cashier/cashier_screen.h"
#include "app/presentation/screens/catalogue/edit_category_screen.h"
#include "app/presentation/screens/catalogue/edit_customer_screen.h"
#include "app/presentation/screens/catalogue/edit_product_screen.h"
#include "app/presentation/screens/catalogue/my_customer_detail.h"
#include "app/presentation/screens/history/cash_in_details_screen.h"
#include "app/presentation/screens/history/subscription_details_screen.h"
#include "app/presentation/screens/history/history_tabs.h"
#include "app/presentation/screens/history/sale_history_screen.h"
#include "app/presentation/screens/orders/order_details_screen.h"
#include "app/presentation/screens/payment/default_mobile_money_payment.h"
#include "app/presentation/screens/payment/direct_card_payment.h"
#include "app/presentation/screens/register/cash_count_sheet.h"
#include "app/presentation/screens/register/session_amount_sheet.h"
#include "app/presentation/screens/sale_details/sale_report_detail_screen.h"
#include "app/presentation/screens/selling/printer_setup_wizard.h"
#include "app/presentation/screens/shell/main_screen.h"
#include "app/presentation/screens/ticketing/qr_code_scanner_screen.h"
#include "app/presentation/screens/ticketing/statistics_ticket_details.h"
#include "app/presentation/screens/ticketing/stats_event_details.h"
#include "app/presentation/screens/ticketing/ticketing_sale_details_screen.h"
#include "app/presentation/screens/shell/tab_screens.h"
#include "app/presentation/state/automatic_cash_register_provider.h"
#include "app/presentation/state/cash_register_session_provider.h"
#include "app/data/writes/unsettled_writes.h"
#include "app/services/printing/windows_raw_printer_service.h"
#include "app/utils/unawaited.h"

#include "support/language_walk.h"
#include "support/main_screen_root.h"
#include "support/sale_history_samples.h"
#include "support/signed_in_edit.h"
#include "support/wait_until.h"

#include <QLineEdit>
#include <QListView>
#include <QTabBar>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The base of the addresses served in this file; the seller report's address comes from the shared
// samples instead.
const QString kApi = QStringLiteral("https://tg.merchant-backend.test/api/");
const QString kSales = kApi + QStringLiteral("BeneficiarySales/");

// A sale of the day, a pending cashier sale, an event, an order waiting: what the lists show.
void serveTheShop(TestBackend& backend)
{
    using SaleSamples::sale;
    // Two sales with different times, amounts and, for the second, an explicit status, so the
    // history has more than one kind of row to show.
    backend.on("POST", QString::fromLatin1(SaleSamples::kReportAddress))
        .reply(200, SaleSamples::report(rec::Json::array({sale("S-1", "10000001", "2026-12-16T09:15:00", 1500),
                                                          sale("S-2", "10000002", "2026-12-16T11:40:00", 2000, "02")})));
    // The session is open, which is what puts the deposit, withdrawal and close buttons on the
    // history's band. Its device is the DEV-1 that SetUp() gives the signed-in merchant.
    backend.on("GET", kApi + QStringLiteral("CashRegisterSession/GetCurrentSession"))
        .reply(200, R"({"id":"CS-1","deviceId":"DEV-1","openingAmount":21500,"openingDate":"2026-12-16T08:00:00","status":"Open"})");
    backend.on("GET", kApi + QStringLiteral("BeneficiaryFinance/GetFinances")).reply(200, "[]");
    backend.on("GET", kSales + QStringLiteral("BeneficiaryBalances")).reply(200, "125000");
    // EV-1 comes back later: the statistics test opens this event and serves its ticket types
    // under an address that ends with the same id.
    backend.on("GET", kSales + QStringLiteral("GetBeneficiaryEvents"))
        .reply(200, R"([{"id":"EV-1","name":"Jazz Night","lieu":"Town Hall","imagesUrls":[],"eventHour":"20:00",)"
                    R"("dateStart":"2026-12-20T20:00:00","dateEnd":"2026-12-21T02:00:00","image":""}])");
    // The product and the comments are free text in English even when the screens are in French,
    // so the walk has to take them as data and not as words of the wrong language.
    const QByteArray order = R"([{"saleid":"O-1","reference":"CMD-1","date":"2026-12-16T12:30:00","status":"En attente","code":"02",)"
                             R"("orderComment":"Extra spicy","orderCollectsBy":"Client","totalAmount":5000,"isForLater":false,)"
                             R"("salesProducts":[{"productName":"Grilled fish","quantity":2,"sellingprice":2500,"productAmount":5000,)"
                             R"("productComment":"No onions","image":"","supplements":[]}]}])";
    backend.on("GET", kSales + QStringLiteral("GetAllSalesStatusOrderByDescDate")).reply(200, order);
    // Empty lists are still answers, and settled() waits for an answer to every request before a
    // tab is looked at. They also bring the tabs' empty states under the check.
    for (const char* list : {"GetAllLaterSalesStatusByDescDate", "GetAllSalesStatusOrderBeingProcessesByDescDate",
                             "GetAllSalesStatusOrderReadyByDescDate", "GetAllOtherSalesStatusByDescDate", "GetAllSalesByDescDate",
                             "GetAllTicketValidated"})
        backend.on("GET", kSales + QString::fromLatin1(list)).reply(200, "[]");
    backend.on("GET", kApi + QStringLiteral("BeneficiaireTransaction/GetSalesForCashier?onlyPending=true&take=100"))
        .reply(200, R"([{"saleId":"S-7","saleReference":"R-7","date":"2026-12-16T09:07:00","totalAmount":3000,"isCashedIn":false}])");
}

// Each test runs once per language. The bodies never read the parameter themselves; they share one
// signed-in merchant, one shop and the helpers below, which bring a screen to rest, check its
// texts and move on. The backend, the clock, the root and the main screen come from LanguageWalk.
class EveryScreenLanguageTest : public LanguageWalk {
protected:
    // The base goes first, since it brings the signed-in record and the backend that are changed
    // here. The tests make the root afterwards, so it finds the shop already served.
    void SetUp() override
    {
        LanguageWalk::SetUp();
        editSignedIn([&](ResultModel& record) {
            record.firstName = QStringLiteral("Ama");
            record.beneficiaryName = QStringLiteral("Demo Shop");
            record.deviceId = QStringLiteral("DEV-1");
            // The manual register is chosen here and again on the provider in openMain(), so the
            // two agree.
            record.isAutomaticCashRegister = false;
            // The list is shared and constant, so it is replaced as a whole. A test that needs
            // other rights sets its own full list and does not add to this one.
            record.permissions = std::make_shared<const QStringList>(
                QStringList{QStringLiteral("MOB.Sale.Create"), QStringLiteral("MOB.Sale.Print"), QStringLiteral("MOB.Sale.Cancel"),
                            QStringLiteral("MOB.Finance.Create"), QStringLiteral("MOB.Catalog.Dezidu")});
        });
        serveCatalogue(rec::Json::array({rec::Json{{"productid", "P-1"}, {"name", "Rice"}, {"reference", "10001"},
                                                   {"sellingprice", 1500}, {"quantity", 10}, {"isSellable", true},
                                                   {"isservice", false}, {"HasVariants", false}}}));
        serveTheShop(*backend);
    }
    // The factory slot is reached without any fixture object, so it outlives the test. One test
    // puts a function there that holds the fixture's pointer; it has to be emptied before that
    // fixture is gone.
    void TearDown() override
    {
        TabScreens::factory(TabScreen::cashier) = nullptr;
        LanguageWalk::TearDown();
    }

    // The data of the test's own: the carrier, the order's variant, the ticket codes' prefix.
    void expectOnlyTheLanguage(const char* step, QWidget* top = nullptr)
    {
        // This function hides the base's of the same name, so the qualified call is needed to
        // reach the one that takes the allowed words. The catalogue test calls that one directly,
        // with its records as data.
        LanguageWalk::expectOnlyTheLanguage(step, top, {}, {QStringLiteral("Moov Large"), QrCodeScannerScreen::kPrefix});
    }

    // Whether every request was answered and nothing under top still shows a loader.
    bool settled(QWidget* top)
    {
        // The counts cover the whole backend and not only top: with five requests and four
        // replies, no widget counts as settled, whichever screen sent the fifth.
        if (backend->replyBodies().size() < backend->requests().size())
            return false;
        // isVisibleTo(top) asks whether the loader would show if top did, so one on a hidden inner
        // page does not hold up the wait. Only descendants are looked at; whether top itself is on
        // screen is for the caller to check.
        for (QWidget* loader : top->findChildren<QWidget*>())
            if ((qobject_cast<FullScreenLoader*>(loader) || qobject_cast<WaveLoader*>(loader)) && loader->isVisibleTo(top))
                return false;
        return true;
    }
    // Replaces the whole stack with a new main screen, so pointers to pages or tabs of the one
    // before must not be used after this call.
    MainScreen* openMain(BeneficiaryType type)
    {
        // Done before the main screen is built, so its tabs find the manual register from the
        // start.
        RootRegistry::of(root.get())->get<AutomaticCashRegisterProvider>().initialize(false);
        main = new MainScreen(appOwners(), type);
        root->navigator().pushAndRemoveAll(main);
        // The version check has to be over before anything is walked. It is an EXPECT because the
        // ASSERT macros cannot be used in a function that returns a value.
        EXPECT_TRUE(waitUntil([&] { return main->versionChecked(); }));
        return main;
    }
    // Each tab of the main screen, and each tab of the history's groups, looked at once loaded.
    void walkTheTabs(const char* kind)
    {
        // A failed ASSERT leaves this helper but not the test, so the tests wrap the call in
        // ASSERT_NO_FATAL_FAILURE; otherwise they would go on from a half-loaded tab.
        for (int i = 0; i < int(main->tabs().size()); ++i) {
            main->selectTab(i);
            QWidget* tab = main->currentTab();
            // Evaluated left to right: no tab at all fails at once, and settled() is asked only
            // for a tab that is on screen.
            ASSERT_TRUE(tab && waitUntil([&] { return tab->isVisible() && settled(tab); })) << kind << " tab " << i;
            // The step names the place in a failure: the third point of sale tab gives
            // "pos_tab_2", as the index starts at 0.
            const std::string step = std::string(kind) + "_tab_" + std::to_string(i);
            expectOnlyTheLanguage(step.c_str());
            // The groups are collected once, before any inner tab is changed, and include groups
            // nested in others.
            for (HistoryTabs* group : tab->findChildren<HistoryTabs*>()) {
                // Starts at 1 because the inner tab at 0 was showing when the whole tab was
                // checked just above. Visibility is asked again on each turn, as a nested group
                // can vanish when the group around it changes its tab.
                for (int inner = 1; group->isVisible() && inner < group->count(); ++inner) {
                    group->tabBar()->setCurrentIndex(inner);
                    // The new content has to exist, be on screen and have its replies; otherwise
                    // the check could read the previous tab or a loader.
                    ASSERT_TRUE(waitUntil([&] { return group->content() && group->content()->isVisible() && settled(tab); }));
                    // Adds the group's object name and the inner index, so two groups in one tab
                    // do not give the same step.
                    const std::string innerStep = step + "_" + group->objectName().toStdString() + "_" + std::to_string(inner);
                    expectOnlyTheLanguage(innerStep.c_str());
                }
            }
        }
    }
    // Opens a sheet by its button, checks it and closes it again. The sheet is found by its type,
    // so this works only while no other sheet of that type is alive.
    template <typename Sheet>
    void walkSheetOf(const char* button, const char* step)
    {
        QAbstractButton* opener = find(button);
        ASSERT_TRUE(opener && opener->isVisible()) << button;
        opener->click();
        Sheet* sheet = nullptr;
        // The search is repeated within the wait, as the sheet need not exist yet when click()
        // returns; the variable ends up holding the one that is visible.
        ASSERT_TRUE(waitUntil([&] { return (sheet = root->findChild<Sheet*>()) && sheet->isVisible(); })) << step;
        expectOnlyTheLanguage(step, sheet);
        root->navigator().popRoute(sheet);
        // Waits until the sheet is destroyed and not merely closed. The deposit, withdrawal and
        // closing sheets share one class, so the next search could otherwise return the one just
        // left.
        ASSERT_TRUE(waitUntil([&] { return root->findChild<Sheet*>() == nullptr; })) << step;
    }
};

} // namespace

// The steps depend on each other: the walk needs the open session, the lost deposit leaves the
// register held, the hold has to be lifted before the session is found closed, and only then can
// an opening be tried and lost.
TEST_P(EveryScreenLanguageTest, ThePointOfSalesTabsAndTheRegistersSheets)
{
    ASSERT_NO_FATAL_FAILURE(makeRoot());
    openMain(BeneficiaryType::pos);
    ASSERT_NO_FATAL_FAILURE(walkTheTabs("pos"));

    // The register's sheets, from the history's band of the open session.
    auto* history = qobject_cast<SaleHistoryScreen*>(showTabScreen(*main, TabScreen::saleHistory));
    ASSERT_NE(history, nullptr);
    // The band's buttons depend on the session read from the backend, so the first one is waited
    // for before any sheet is opened.
    ASSERT_TRUE(waitUntil([&] { return shown("cashRegisterDeposit"); }));
    ASSERT_NO_FATAL_FAILURE(walkSheetOf<SessionAmountSheet>("cashRegisterDeposit", "register_deposit"));
    ASSERT_NO_FATAL_FAILURE(walkSheetOf<SessionAmountSheet>("cashRegisterWithdrawal", "register_withdrawal"));
    ASSERT_NO_FATAL_FAILURE(walkSheetOf<SessionAmountSheet>("cashRegisterClose", "register_close"));

    // A deposit whose answer is lost: its sheet, the band and the message while it is checked.
    backend->on("POST", kApi + QStringLiteral("CashRegisterSession/AddTransaction")).closeWithoutAnswer();
    // Not done through walkSheetOf(), because the sheet has to stay open to be filled in and sent.
    find("cashRegisterDeposit")->click();
    SessionAmountSheet* deposit = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (deposit = root->findChild<SessionAmountSheet*>()) && deposit->isVisible(); }));
    deposit->amountField()->line()->setText(QStringLiteral("5000"));
    find("cashMovementSheetValidate")->click();
    // Both are asked for: the outcome must be unknown and the sending over, so that the check sees
    // the final words and not those of a request under way.
    ASSERT_TRUE(waitUntil([&] { return deposit->isUnconfirmed() && !deposit->isSubmitting(); }));
    expectOnlyTheLanguage("register_deposit_being_checked");
    root->navigator().popRoute(deposit);
    ASSERT_TRUE(waitUntil([&] { return root->findChild<SessionAmountSheet*>() == nullptr; }));
    // The message about the deposit goes first; if it stayed, the wait after the next click would
    // be met by it at once.
    root->navigator().messages().removeCurrentSnackBar();
    find("cashRegisterWithdrawal")->click(); // held: told, no sheet
    ASSERT_TRUE(waitUntil([&] { return root->navigator().messages().current() != nullptr; }));
    expectOnlyTheLanguage("register_held");
    // The unsettled deposit sits in a single shared store, so it outlives its sheet. Removing it
    // lifts the hold before the session is closed and opened again below.
    UnsettledWrites::instance().removeAll();
    root->navigator().messages().removeCurrentSnackBar();

    // Once no read of the open session is under way, the session is found closed.
    CashRegisterSessionProvider& sessions = root->registry().get<CashRegisterSessionProvider>();
    // A read already sent would still bring the open session and could put it back over the one
    // found closed.
    ASSERT_TRUE(waitUntil([&] { return !sessions.isLoading(); }));
    backend->on("GET", kApi + QStringLiteral("CashRegisterSession/GetCurrentSession")).reply(404, "");
    // Blocks until the read has ended, with the 404 standing for no current session; the opening
    // button can then take the place of the other three.
    QCoro::waitFor(sessions.loadSession());
    ASSERT_TRUE(waitUntil([&] { return shown("cashRegisterOpen"); }));
    ASSERT_NO_FATAL_FAILURE(walkSheetOf<CashCountSheet>("cashRegisterOpen", "register_opening"));

    // An opening whose answer is lost, and the session then unreadable: not confirmed.
    backend->on("POST", kApi + QStringLiteral("CashRegisterSession/OpenSession")).closeWithoutAnswer();
    // The read is lost as well as the write. If it still answered, the app could learn from it
    // whether the session was opened, and the sheet would not stay unconfirmed.
    backend->on("GET", kApi + QStringLiteral("CashRegisterSession/GetCurrentSession")).closeWithoutAnswer();
    find("cashRegisterOpen")->click();
    CashCountSheet* count = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (count = root->findChild<CashCountSheet*>()) && count->isVisible(); }));
    // One step up on a count, so the opening is not sent with an untouched sheet.
    find("cashCount_10000Plus")->click();
    find("cashCountValidate")->click();
    // Same double condition as for the deposit: not confirmed, and no longer sending.
    ASSERT_TRUE(waitUntil([&] { return count->isUnconfirmed() && !count->isSubmitting(); }));
    expectOnlyTheLanguage("register_opening_unconfirmed");
}

// Two main screens in one run: ticketing with the pages behind an event, then the restaurant with
// an order's details.
TEST_P(EveryScreenLanguageTest, TheTicketingAndTheRestaurantTabs)
{
    ASSERT_NO_FATAL_FAILURE(makeRoot());
    openMain(BeneficiaryType::event);
    ASSERT_NO_FATAL_FAILURE(walkTheTabs("ticketing"));
    // An event's statistics, then a ticket type's, opened from the statistics tab.
    backend->on("GET", kSales + QStringLiteral("GetAllTicketDetailsByEvent/EV-1"))
        .reply(200, R"([{"name":"Standard","preventeprice":2500,"sellingprice":1500,"ticketAmount":3000,"totalQuantity":12,)"
                    R"("quantity":100,"remainingQuantity":88}])");
    // The ticket types were served just above, before the event can be tapped, as its page asks
    // for them when it opens.
    ASSERT_NE(showTabScreen(*main, TabScreen::statistics), nullptr);
    auto* events = find<QListView>("statisticsEventList");
    ASSERT_TRUE(events && waitUntil([&] { return events->isVisible() && events->model()->rowCount() == 1; }));
    // The rows belong to a model and have no widget of their own to click. visualRect() is given
    // in the viewport's coordinates, so the click goes to the viewport at the centre of row 0.
    QTest::mouseClick(events->viewport(), Qt::LeftButton, {}, events->visualRect(events->model()->index(0, 0)).center());
    QWidget* eventPage = nullptr;
    // The cast gives null until the event's page is the current one, so settled() never gets a
    // null page.
    ASSERT_TRUE(waitUntil([&] { return (eventPage = qobject_cast<StatsEventDetails*>(root->navigator().currentPage())) && settled(eventPage); }));
    expectOnlyTheLanguage("statistics_event");
    auto* ticketTypes = find<QListView>("statsTicketList");
    ASSERT_TRUE(ticketTypes && waitUntil([&] { return ticketTypes->isVisible() && ticketTypes->model()->rowCount() == 1; }));
    QTest::mouseClick(ticketTypes->viewport(), Qt::LeftButton, {}, ticketTypes->visualRect(ticketTypes->model()->index(0, 0)).center());
    ASSERT_TRUE(waitUntil([&] { return qobject_cast<StatisticsTicketDetails*>(root->navigator().currentPage()) != nullptr; }));
    expectOnlyTheLanguage("statistics_ticket_type");
    // The two statistics pages are still open here; opening the new main screen clears them away
    // with the old one.
    openMain(BeneficiaryType::restaurant);
    ASSERT_NO_FATAL_FAILURE(walkTheTabs("restaurant"));

    // An order's details.
    const OrderModel order = OrderModel::fromMap(rec::Json{
        {"saleid", "O-1"}, {"reference", "CMD-1"}, {"date", "2026-12-16T12:30:00"}, {"status", "En attente"}, {"code", "02"},
        {"orderComment", "Extra spicy"}, {"orderCollectsBy", "Client"}, {"totalAmount", 5000}, {"isForLater", true},
        {"salesProducts", rec::Json::array({{{"productName", "Grilled fish"}, {"quantity", 2}, {"sellingprice", 2500},
                                             {"productAmount", 5000}, {"productComment", "No onions"}, {"variant", "Large"},
                                             {"image", ""}, {"supplements", rec::Json::array()}}})}});
    // This order is built by hand to show what the served one does not: it is for later and its
    // line has a variant, "Large", which expectOnlyTheLanguage() lets through as data.
    auto* details = new OrderDetailsScreen(appOwners(), order, OrderStatus::pending);
    // The push is not waited for, as the test has to go on while the page is open.
    unawaited(root->navigator().push(details));
    ASSERT_TRUE(waitUntil([&] { return details->isVisible(); }));
    expectOnlyTheLanguage("order_details");
}

// These pages need little of the shop, so they share one root; each payment page is closed before
// the next is opened.
TEST_P(EveryScreenLanguageTest, TheSignInThePaymentPagesTheCashiersDeskAndThePrinterWizard)
{
    ASSERT_NO_FATAL_FAILURE(makeRoot());

    auto* login = new LoginScreen(appOwners());
    root->navigator().pushAndRemoveAll(login);
    ASSERT_TRUE(waitUntil([&] { return login->isVisible(); }));
    expectOnlyTheLanguage("sign_in");

    // The cashier's desk, in cashier mode.
    editSignedIn([&](ResultModel& record) {
        // The mode is set before the main screen is built, as the desk has to be among its tabs
        // when they are made.
        record.isCashierMode = true;
        record.tpeRole = QStringLiteral("Caissier");
    });
    // Put in place before openMain() so that the desk is built with the test's clock. The function
    // keeps the fixture's pointer, and TearDown() empties the slot.
    TabScreens::factory(TabScreen::cashier) = [this](const AppOwners& owners) { return new CashierScreen(owners, clock); };
    openMain(BeneficiaryType::pos);
    auto* desk = main->findChild<CashierScreen*>();
    ASSERT_NE(desk, nullptr);
    // has_value() tells a finished read, even an empty one, from a read that has not ended.
    ASSERT_TRUE(waitUntil([&] { return desk->sales().has_value() && settled(desk); }));
    expectOnlyTheLanguage("cashier_desk");
    // Turned back before the payment pages, which are looked at as an ordinary merchant sees them.
    editSignedIn([&](ResultModel& record) { record.isCashierMode = false; });

    // The card page and the mobile-money page (a carrier that asks for a code).
    auto* card = new DirectCardPayment(1500, CardPaymentContext::sale);
    unawaited(root->navigator().push(card));
    ASSERT_TRUE(waitUntil([&] { return card->isVisible() && settled(card); }));
    expectOnlyTheLanguage("card_payment");
    root->navigator().popRoute(card);
    OperatorModel carrier;
    carrier.name = QStringLiteral("Moov");
    carrier.serviceProviderId = 12;
    // Asking for a code adds its texts to the page; without it they would go unchecked. The
    // carrier's name is data and is among the words let through.
    carrier.otpRequired = true;
    carrier.otpLength = 4;
    auto* mobileMoney = new DefaultMobileMoneyPayment({carrier}, 1500);
    unawaited(root->navigator().push(mobileMoney));
    ASSERT_TRUE(waitUntil([&] { return mobileMoney->isVisible(); }));
    expectOnlyTheLanguage("mobile_money_payment");
    root->navigator().popRoute(mobileMoney);

    // The printer wizard.
    auto* wizard = new PrinterSetupWizardSheet(nullptr, clock, WindowsRawPrinterService());
    ModalOptions options;
    options.sheetHeight = 0.6;
    unawaited(root->navigator().showModal(wizard, RouteKind::bottomSheet, options));
    ASSERT_TRUE(waitUntil([&] { return wizard->isVisible(); }));
    // The wizard is passed as the widget to look at, in the same way as the register's sheets.
    expectOnlyTheLanguage("printer_wizard", wizard);
}

TEST_P(EveryScreenLanguageTest, TheCatalogueEditPagesAndTheDetailPages)
{
    // Replaces the rights given in SetUp() with those for editing a product, a category and a
    // customer and for cancelling a sale, and does so before the root is made.
    editSignedIn([&](ResultModel& record) {
        record.permissions = std::make_shared<const QStringList>(QStringList{
            QStringLiteral("MOB.Product.Edit"), QStringLiteral("MOB.Category.Edit"), QStringLiteral("MOB.Customer.Edit"),
            QStringLiteral("MOB.Sale.Cancel"), QStringLiteral("MOB.Sale.CancelBeyondDelay"), QStringLiteral("MOB.Sale.Print")});
    });
    // Both units are served because the product below uses U-2, and its unit is told apart by
    // isDecimal as well as by name.
    backend->on("GET", kApi + QStringLiteral("BeneficiaryUnit"))
        .reply(200, R"([{"id":"U-1","code":"KG","value":"Kilo","isDecimal":true},{"id":"U-2","code":"PCS","value":"Piece","isDecimal":false}])");
    backend->on("GET", kApi + QStringLiteral("Products/GetConsigneModuleActive")).reply(200, R"({"active":true})");
    // The container's id, C-1, is the one the product below names as its own.
    backend->on("GET", kApi + QStringLiteral("Products/GetConsigneContainers"))
        .reply(200, R"([{"productId":"C-1","name":"Crate","consigneAmount":500}])");
    ASSERT_NO_FATAL_FAILURE(makeRoot());
    openMain(BeneficiaryType::pos);

    // Records handed to a page by the list it was opened from: their words are data.
    QStringList records;
    // Keeps the text before parsing it. It is called while a page's arguments are being built,
    // hence before openPage() runs, so the page's own words are already allowed when it is
    // checked.
    const auto record = [&records](const char* json) {
        records << QString::fromUtf8(json);
        return rec::Json::parse(json);
    };
    // Pushes a page, waits, checks its texts and returns to the main screen. A failed ASSERT
    // leaves only this lambda, hence the ASSERT_NO_FATAL_FAILURE around the calls. The loaded test
    // is for what settled() cannot see, such as rows that a page fills in later.
    const auto openPage = [&](QWidget* page, const char* step, const std::function<bool()>& loaded) {
        unawaited(root->navigator().push(page));
        ASSERT_TRUE(waitUntil([&] { return root->navigator().currentPage() == page && page->isVisible() && loaded() && settled(page); }))
            << step;
        // The records add up, so a page may also show the words of those opened before it. "Moov
        // Large" is not allowed here, unlike in the fixture's own version.
        LanguageWalk::expectOnlyTheLanguage(step, nullptr, {}, records + QStringList{QrCodeScannerScreen::kPrefix});
        root->navigator().popRoute(page);
        // Waits until the main screen is current again, so each page is opened from the same place
        // and the next check does not see the last page.
        ASSERT_TRUE(waitUntil([&] { return root->navigator().currentPage() == main; })) << step;
    };

    // Kept in a variable because its loaded test asks the page itself how many loads are over.
    auto* product = new EditProductScreen(ProductModel::fromMap(record(
        R"({"productid":"P-1","name":"Rice","reference":"10001","sellingprice":1500,"coastPrice":1000,"quantity":10,)"
        R"("beneficiaryUnitId":"U-2","beneficiaryUnitCode":"PCS","beneficiaryUnitValue":"Piece","isDecimal":false,)"
        R"("containerProductId":"C-1","containerProductName":"Crate"})")));
    // The form is complete only after three loads have ended; checked earlier, it could lack the
    // texts that depend on them.
    ASSERT_NO_FATAL_FAILURE(openPage(product, "edit_product", [&] { return product->finishedLoads() == 3; }));
    ASSERT_NO_FATAL_FAILURE(openPage(new EditCategoryScreen(ProductCategoryModel::fromMap(record(
                                         R"({"productcategorycode":"DRK","name":"Drinks","description":"Cold drinks","istop":true})"))),
                                     "edit_category", [] { return true; }));
    // One customer serves both the details page and the form. The loyalty card's balance and
    // points add the card's texts to what is checked.
    const char* customer = R"({"customerid":"C-1","firstname":"Kofi","name":"Mensah","tel1":"+22890123456","gendercode":"M",)"
                           R"("email1":"kofi@mail.tg","address":"Tokoin","dateofbirth":"1990-12-16T00:00:00",)"
                           R"("loyaltyCardAssignment":[{"balance":1500,"points":12,)"
                           R"("loyaltycard":{"loyaltycardid":"L-1","reference":"LC-7","points":12,"balance":1500}}]})";
    // The record is whole when handed over, so there is nothing more to wait for than the page's
    // own loaders and requests; the same goes for each page whose loaded test is just true.
    ASSERT_NO_FATAL_FAILURE(openPage(new MyCustomerDetail(CustomerModel::fromMap(record(customer))), "customer_details", [] { return true; }));
    ASSERT_NO_FATAL_FAILURE(openPage(new EditCustomerScreen(CustomerModel::fromMap(record(customer))), "edit_customer", [] { return true; }));

    // A sale of the seller report: a gift line, a payment; a cash-in; a subscription sale.
    ASSERT_NO_FATAL_FAILURE(openPage(
        new SaleReportDetailScreen(SaleHistoryModel::fromMap(record(
            R"({"saleId":"S-9","reference":"10000009","referenceTicket":"10000009","date":"2026-12-16T10:05:00",)"
            R"("totalAmount":3000,"totalPaid":2000,"remainingAmount":1000,"isGift":true,"status":"Valid","statusCode":"01",)"
            R"("salesProducts":[{"quantity":2,"productAmount":1500,"sellingprice":1500,"productId":"P-1","productName":"Rice",)"
            R"("isGift":true}],"beneficiaryTransactions":[{"beneficiaryTransactionId":"BT-9","amount":2000,"method":"Cash",)"
            R"("transactionstatus":"01","transactionstatusString":"Valid","reference":"PAY-9","transactiondate":"2026-12-16T10:06:00"}]})"))),
        "sale_report_detail", [] { return true; }));
    const char* cashIn = R"({"reference":"CI-1","transactiondate":"2026-12-14T09:05:00","amount":1500,"number":"90011122",)"
                         R"("operator":"Flooz","transactionstatus":"02"})";
    ASSERT_NO_FATAL_FAILURE(openPage(new CashInDetailsScreen(TransactionModel::fromMap(record(cashIn))), "cash_in_details", [] { return true; }));
    ASSERT_NO_FATAL_FAILURE(openPage(
        new SubscriptionDetailsScreen(SubscriptionHistoryModel::fromMap(record(
            R"({"reference":"SU-1","transactiondate":"2026-12-10T08:00:00","amount":3000,"number":"91","transactionstatus":"01",)"
            R"("beneficiarySubscriptionMds":[{"paymentdate":"2026-12-13T14:07:09","subscriptionName":"Gold","periodeString":"Monthly",)"
            R"("amount":1000}]})"))),
        "subscription_details", [] { return true; }));

    // A ticket sale's tickets.
    backend->on("GET", kSales + QStringLiteral("GetBeneficiarySalesDetail/TS-1"))
        .reply(200, R"({"salesEventTickets":[{"name":"Standard","eventName":"Jazz Night","eventDateStart":"2026-12-20T20:00:00",)"
                    R"("eventDateEnd":"2026-12-21T02:00:00","date":"2026-12-15T09:30:00","reference":"TK-1","status":"Valid",)"
                    R"("quantity":2,"sellingprice":5000,"ticketAmount":0,"saleStatus":"01"}],)"
                    R"("eventTicketSalestatusHistories":[],"totalAmount":10000})");
    // TS-1 links this record to the address served above; with another id the page would not get
    // its tickets.
    auto* tickets = new TicketingSaleDetailsScreen(
        appOwners(), TicketOrderHistoryModel::fromMap(record(
                         R"({"eventTicketSaleId":"TS-1","eventId":"EV-1","beneficiaryName":"Demo Shop","eventName":"Jazz Night",)"
                         R"("reference":"R1","status":"Valid","code":"01","date":"2026-12-15T14:05:00"})")));
    // The tickets come from the backend and not from the record, so a page without a loader could
    // still be empty. At least one row is waited for, which brings the ticket's own texts into the
    // check.
    ASSERT_NO_FATAL_FAILURE(openPage(tickets, "ticket_sale_details", [&] {
        auto* list = tickets->findChild<QListView*>();
        return list && list->model() && list->model()->rowCount() > 0;
    }));
}

// Four tests in three languages make 12 runs. A further language that LanguageWalk knows would be
// one more value here.
INSTANTIATE_TEST_SUITE_P(BothLanguagesAndThePseudoLanguage, EveryScreenLanguageTest, ::testing::Values("fr", "en", "pseudo"));

