/*
 * Checks the order desk from the arrival of a new order to its last action: the alert, the pop-up,
 * the polls, the tabs, the balance and the detail screen. The tests set replies on a simulated
 * backend, open a main screen and advance a manual clock that drives the polls and the beeps. The
 * notification and background services are singletons, so SetUp gives them recording doubles and
 * TearDown gives them the system ones back. Since replies arrive through the event loop, most
 * results are awaited; the requests recorded by the backend show what was really sent.
 */
#include "app/presentation/state/account_balance_holder.h"
#include "app/presentation/screens/orders/orders_screen.h"

#include "app/config/app_localizations.h"
#include "app/data/local_storage.h"
#include "app/data/offline_sales_queue_repository.h"
#include "app/data/requests/order_action_time_limit.h"
#include "app/data/writes/unsettled_write_checker.h"
#include "app/data/storage_keys.h"
#include "app/main/root_registry.h"
#include "app/presentation/components/active_theme.h"
#include "app/presentation/components/order_tile.h"
#include "app/presentation/state/merchant_bloc.h"
#include "app/presentation/navigation/message_host.h"
#include "app/presentation/navigation/modal_overlay.h"
#include "app/presentation/components/snack_bar.h"
#include "app/presentation/screens/shell/main_screen.h"
#include "app/presentation/screens/shell/tab_screens.h"
#include "app/presentation/screens/shell/menu_choice.h"
#include "app/presentation/screens/orders/new_order_popup.h"
#include "app/presentation/screens/orders/order_details_screen.h"
#include "app/presentation/screens/orders/orders_tab.h"
#include "app/presentation/screens/orders/products_tab.h"
#include "app/services/notification/background_order_service.h"
#include "app/services/notification/new_order_notification_service.h"
#include "app/utils/globals.h"
#include "support/app_root.h"
#include "support/audio_fakes.h"
#include "support/backend_fixture.h"
#include "support/failure_replies.h"
#include "support/state_recorder.h"
#include "support/wait_until.h"
#include "support/signed_in_edit.h"

#include <QAbstractButton>
#include <QDir>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QListView>
#include <QTest>
#include <QToolButton>

#include <algorithm>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

const QString kApi = QStringLiteral("https://tg.merchant-backend.test/api/");
const QString kSales = kApi + QStringLiteral("BeneficiarySales/");
const QString kNewOrders = kSales + QStringLiteral("GetAllSalesStatusOrderByDescDate");
const QString kAccept = kSales + QStringLiteral("BeneficiaryAcceptOrder/S-1");
// A refusal without words, a write found not done, one that never left.
const QString kRefused = QStringLiteral("Le changement d'état de la commande a été refusé par le serveur.");
const QString kNotDone = QStringLiteral("Le changement d'état de la commande n'a pas été enregistré : vous pouvez recommencer.");
const QString kNotSent = QStringLiteral("Le serveur est injoignable : le changement d'état de la commande n'a pas été envoyé. Vous pouvez réessayer.");

// Builds one order dated today. The extra fields go in at the end after a comma, so a key such as
// isForLater can occur twice in the object. The three values are filled in by a single arg() call,
// so a percent sign inside extra is not taken for a placeholder.
QString orderJson(const QString& id, const QString& extra = {})
{
    const QString today = QDate::currentDate().toString(Qt::ISODate);
    return QStringLiteral(R"({"saleid":"%1","reference":"CMD-%1","date":"%2T12:30:00","status":"En attente","code":"02",)"
                          R"("orderComment":"Pas de commentaire","orderCollectsBy":"Client","totalAmount":4500.5,"isForLater":false,)"
                          R"("salesProducts":[{"productName":"Poulet braisé","quantity":2,"sellingprice":2000,"productAmount":4000,)"
                          R"("productComment":"Pas de commentaire","image":"","supplements":[]},)"
                          R"({"productName":"Coca","quantity":1,"sellingprice":500,"productAmount":500,"productComment":"Glacé","supplements":[]}]%3})")
        .arg(id, today, extra.isEmpty() ? QString() : QStringLiteral(",") + extra);
}

// An empty list of orders gives "[]", the same text as the replies for an empty list.
QByteArray listOf(const QStringList& orders)
{
    return (QStringLiteral("[") + orders.join(QLatin1Char(',')) + QStringLiteral("]")).toUtf8();
}

// Accepts a null parent and returns null for it, so a wait can look inside a pop-up or a screen
// that has already gone.
template <typename T>
T* child(QWidget* parent, const char* name)
{
    return parent ? parent->findChild<T*>(QString::fromLatin1(name)) : nullptr;
}

// The colour inside the first card of a list, just below its border.
QColor firstCardFill(QListView* list)
{
    // Reads a pixel of the painted list, so it checks what is really drawn. The list must have at
    // least one row, because row 0 is used unchecked.
    const QRect card = list->visualRect(list->model()->index(0, 0));
    return list->viewport()->grab().toImage().pixelColor(card.center().x(), card.top() + 4);
}

class OrdersScreenTest : public BackendTest {
protected:
    // Every reply must be set before open(), which starts the requests. The services get the
    // test's sound, wake channel and clock here for the same reason.
    void SetUp() override
    {
        BackendTest::SetUp();
        // These globals are set to known values, because other code can leave them changed.
        isAuth = false;
        installedVersion = QStringLiteral("1.0.5");
        updateAvailable = false;
        AccountBalanceHolder::instance().clear();
        signIn();
        // The edits change the signed-in record, so they come after signIn().
        editSignedIn([&](ResultModel& record) { record.beneficiaryName = QStringLiteral("Maquis Awa"); });
        editSignedIn([&](ResultModel& record) { record.address = QStringLiteral("Lomé, Bè"); });
        backend->on("GET", kApi + "setting/GetAllSettings").reply(200, "[]");
        // The fraction is there for the balance test, where the amount must round up to 1 234 568.
        backend->on("GET", kSales + "BeneficiaryBalances").reply(200, "1234567.6");
        backend->on("GET", kNewOrders).reply(200, "[]");
        // Each tab's list holds an order with its own id, so a page that loaded the wrong list can
        // be told apart.
        backend->on("GET", kSales + "GetAllLaterSalesStatusByDescDate").reply(200, listOf({orderJson("R-1", R"("isForLater":true)")}));
        backend->on("GET", kSales + "GetAllSalesStatusOrderBeingProcessesByDescDate").reply(200, listOf({orderJson("P-1")}));
        backend->on("GET", kSales + "GetAllSalesStatusOrderReadyByDescDate").reply(200, listOf({orderJson("D-1")}));
        backend->on("GET", kSales + "GetAllOtherSalesStatusByDescDate").reply(200, "[]");
        backend->on("GET", kApi + "Products/GetAllProducts").reply(200, "[]");
        NewOrderNotificationService::instance().reset({sound, wake, &clock});
        BackgroundOrderService::instance().reset(wake, clock);
        // The factory captures the fixture to pass on its clock; TearDown removes it before the
        // fixture is destroyed.
        TabScreens::factory(TabScreen::orders) = [this](const AppOwners& owners) { return new OrdersScreen(owners, 0, clock); };
    }
    void TearDown() override
    {
        // The screens go first, while the clock and the services they use still exist. Root is
        // declared before the clock, so leaving this to the members' destruction would destroy the
        // clock first.
        root.reset();
        TabScreens::factory(TabScreen::orders) = nullptr;
        // The singleton outlives the test and holds a pointer to its clock, so it is given the
        // system facilities again before the fixture goes. The background service below needs the
        // same.
        NewOrderNotificationService::instance().reset(NewOrderNotificationService::systemFacilities());
        BackgroundOrderService::instance().reset(platform::createWakeChannel(), Clock::system());
        AccountBalanceHolder::instance().clear();
        // Several tests shorten this global limit to 300 ms; it is set back here even when one of
        // them stops early.
        orderActionTimeLimit = 30s;
        AppLocalizations::setActiveLanguage(QStringLiteral("fr"));
        BackendTest::TearDown();
    }

    // Opens a main screen for the given module. It may be called several times in one test: the
    // former root is closed first, so pointers to its screens are invalid afterwards.
    MainScreen* open(BeneficiaryType module)
    {
        root.reset();
        root = makeAppRoot(network);
        auto* screen = new MainScreen(appOwners(), module);
        root->navigator().pushAndRemoveAll(screen);
        // The version check runs after the screen has opened; waiting for it keeps its outcome
        // from arriving in the middle of a test.
        EXPECT_TRUE(waitUntil([&] { return screen->versionChecked(); }));
        return screen;
    }
    // Gives null when the first tab of the module is not the orders screen.
    static OrdersScreen* ordersOf(MainScreen* main) { return qobject_cast<OrdersScreen*>(main->tabWidget(0)); }
    // Searches anew on each call, so a wait can follow the pop-up as it appears and goes. It also
    // answers null before any root exists.
    NewOrderPopup* popup() const { return root ? root->navigator().findChild<NewOrderPopup*>() : nullptr; }
    // Compares whole addresses and counts from the start of the test, whatever the method. Tests
    // that need the requests of one step compare two counts.
    int requestsTo(const QString& address) const
    {
        return int(std::count_if(backend->requests().begin(), backend->requests().end(),
                                 [&](const RecordedRequest& r) { return r.address == address; }));
    }
    int wakeCalls(const QString& method) const { return int(wake->calls.count(method)); }
    QString shownMessage() const
    {
        auto* bar = qobject_cast<SnackBarMessage*>(root->navigator().messages().current());
        return bar ? bar->text() : QString();
    }

    // A restaurant merchant's main screen on its products tab, then one new order arrives with
    // the next 5 s refresh.
    MainScreen* openAndReceiveAnOrder()
    {
        MainScreen* main = open(BeneficiaryType::restaurant);
        OrdersScreen* orders = ordersOf(main);
        EXPECT_NE(orders, nullptr);
        // Waits for a quiet start: the empty list has been counted and no check is under way.
        // Otherwise the reply set below could answer a request of the opening, and the order would
        // not count as arriving later.
        EXPECT_TRUE(waitUntil([&] {
            return orders->lastNewOrderCount() == 0 && requestsTo(kNewOrders) >= 1 && BackgroundOrderService::instance().isRunning()
                   && !BackgroundOrderService::instance().isChecking();
        }));
        // Leaves the orders tab, so that a test can see whether the alert brings it forward.
        main->selectTab(1);
        backend->on("GET", kNewOrders).reply(200, listOf({orderJson("S-1")}));
        // The count before the tick shows that the alert follows a new request and not one already
        // answered.
        const int before = requestsTo(kNewOrders);
        clock.advance(5s);
        EXPECT_TRUE(waitUntil([&] { return requestsTo(kNewOrders) > before && !sound->alerts.isEmpty() && popup(); }));
        return main;
    }

    SimulatedNetwork network;
    std::unique_ptr<RootView> root;
    StandInLoginRoutes loginRoutes;
    // Must stay above the alert sound, whose initialiser uses the clock.
    ManualClock clock;
    std::shared_ptr<RecordingAlertSound> sound = std::make_shared<RecordingAlertSound>(clock);
    std::shared_ptr<RecordingWakeChannel> wake = std::make_shared<RecordingWakeChannel>();
};

} // namespace

TEST_F(OrdersScreenTest, AFirstNewOrderBeepsWakesBringsTheOrdersForwardAndPopsUpUntilSeen)
{
    MainScreen* main = openAndReceiveAnOrder();
    // The manual clock does not move by itself, so this is exactly the time of the first beep.
    const auto start = clock.now();
    EXPECT_EQ(sound->alerts, QList<std::chrono::milliseconds>{start}) << "one beep at once";
    EXPECT_EQ(wakeCalls("awakeapp"), 1);
    EXPECT_FALSE(logs->contains(QStringLiteral("Erreur: wakeApp"))) << "a PC has no native side to wake: no fault";
    EXPECT_EQ(main->selectedIndex(), 0) << "the orders tab is brought forward";
    NewOrderPopup* shown = popup();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(child<QLabel>(shown, "newOrderCountdown")->text(), QStringLiteral("120 secondes"));
    EXPECT_EQ(child<QLabel>(shown, "newOrderTitle")->text(), QStringLiteral("Nouvelle commande !"));
    EXPECT_TRUE(root->navigator().isModalOnTop());

    // The same order in every later list (5 s refresh, refresh button) starts nothing more.
    clock.advance(3s);
    // A refresh between two polls: the order came at a poll, the button is pressed 3 s later and
    // the next poll falls 2 s after that.
    QTest::mouseClick(child<QAbstractButton>(ordersOf(main), "refreshOrdersButton"), Qt::LeftButton);
    clock.advance(3s);
    // The four requests are the one at opening, the poll that brought the order, the button and
    // the following poll.
    EXPECT_TRUE(waitUntil([&] { return requestsTo(kNewOrders) >= 4; }));
    QCoreApplication::processEvents();
    // Beeps follow at 3 s intervals from the first, and the countdown has lost the same 6 s: 120 -
    // 6 = 114.
    EXPECT_EQ(sound->alerts, (QList<std::chrono::milliseconds>{start, start + 3s, start + 6s}));
    EXPECT_EQ(child<QLabel>(shown, "newOrderCountdown")->text(), QStringLiteral("114 secondes"));
    EXPECT_EQ(wakeCalls("awakeapp"), 1);

    // A tap outside does not close it; its button stops the beeps at once and shows the tab of
    // the new orders, wherever the screen was meanwhile.
    QTest::mouseClick(root->navigator().findChild<ModalOverlay*>(), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(popup(), shown);
    // Moves to another tab first, otherwise the switch made by the button could not be seen.
    ordersOf(main)->selectTab(2);
    QTest::mouseClick(child<QAbstractButton>(shown, "viewOrdersButton"), Qt::LeftButton);
    EXPECT_FALSE(NewOrderNotificationService::instance().isPlaying());
    EXPECT_EQ(ordersOf(main)->currentIndex(), OrdersScreen::kNewOrdersTab);
    EXPECT_EQ(main->selectedIndex(), 0);
    // Ten more beeps would have been due in 30 s; the count stays at the three already heard.
    clock.advance(30s);
    EXPECT_EQ(sound->alerts.size(), 3);
    EXPECT_TRUE(waitUntil([&] { return popup() == nullptr; }));
    EXPECT_FALSE(ordersOf(main)->isPopupShown());
}

TEST_F(OrdersScreenTest, WithoutAnyActionTheAlertAndThePopupEndAfterTwoMinutes)
{
    openAndReceiveAnOrder();
    // Goes through the two minutes in 24 steps of 5 s and lets the event loop run after each, so
    // that the polls on the way can be answered.
    for (int second = 0; second < 120; second += 5) {
        clock.advance(5s);
        QCoreApplication::processEvents();
    }
    EXPECT_FALSE(NewOrderNotificationService::instance().isPlaying());
    // Beeps at 0, 3, 6 and so on up to 117 s make 40; none is due any more at 120 s.
    EXPECT_EQ(sound->alerts.size(), 40);
    EXPECT_TRUE(waitUntil([&] { return popup() == nullptr; })) << "its countdown reached 0";
}

// A new-orders list that got shorter stops the alert only when it brought nothing new: orders
// accepted on another till while a new one arrives keep it ringing.
TEST_F(OrdersScreenTest, AShorterListStopsTheAlertOnlyWhenItHoldsNothingNew)
{
    // Both lists shrink from two orders to one, so the count alone cannot decide. S-1 was known
    // before, which ends the alert, while S-3 was not, which keeps it ringing.
    const struct {
        const char* name;
        QStringList next;
        bool ringing;
    } cases[] = {
        {"one order left, nothing new", {orderJson("S-1")}, false},
        {"both orders left, one new", {orderJson("S-3")}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Makes the service forget the orders of the previous case; S-1 and S-2 have to count as
        // new again for the alert to start.
        NewOrderNotificationService::instance().reset({sound, wake, &clock});
        backend->on("GET", kNewOrders).reply(200, listOf({orderJson("S-1"), orderJson("S-2")}));
        OrdersScreen* orders = ordersOf(open(BeneficiaryType::restaurant));
        ASSERT_TRUE(waitUntil([&] { return orders->lastNewOrderCount() == 2 && popup(); }));
        ASSERT_TRUE(NewOrderNotificationService::instance().isPlaying());

        backend->on("GET", kNewOrders).reply(200, listOf(c.next));
        clock.advance(5s);
        ASSERT_TRUE(waitUntil([&] { return orders->lastNewOrderCount() == 1; }));
        EXPECT_EQ(NewOrderNotificationService::instance().isPlaying(), c.ringing);
        // The recorded beeps pile up over both cases, so the check compares the number before and
        // after one more interval of 3 s.
        const qsizetype beeps = sound->alerts.size();
        clock.advance(3s);
        EXPECT_EQ(sound->alerts.size() > beeps, c.ringing);
    }
}

// One request of the new-orders list at a time, whoever asks: the background service's poll, the
// screen's 5 s poll and the refresh button pressed three times while the backend is slow. Those
// who asked meanwhile share one request, sent once the first has answered.
TEST_F(OrdersScreenTest, OneNewOrdersRequestAtATimeWhoeverAsks)
{
    // Set before open(), so that the very first request is the one held back.
    backend->on("GET", kNewOrders).holdUntilReleased();
    MainScreen* main = open(BeneficiaryType::restaurant);
    // Needs the bloc of the root that open() has just made, so it can record only what happens
    // from here on.
    StateRecorder states(root->registry().get<MerchantBloc>());
    ASSERT_TRUE(waitUntil([&] { return requestsTo(kNewOrders) == 1 && BackgroundOrderService::instance().isChecking(); }));
    for (int press = 0; press < 3; ++press)
        QTest::mouseClick(child<QAbstractButton>(ordersOf(main), "refreshOrdersButton"), Qt::LeftButton);
    // The background poll falls due in this time, and so does the screen's own 5 s poll, while the
    // first request is still unanswered.
    clock.advance(BackgroundOrderService::kPollInterval);
    QCoreApplication::processEvents();
    EXPECT_EQ(requestsTo(kNewOrders), 1);

    // The normal reply is set before the release, so the follow-up request finds an answer and is
    // not held as well.
    backend->on("GET", kNewOrders).reply(200, "[]");
    backend->releaseHeld();
    ASSERT_TRUE(waitUntil([&] {
        return !BackgroundOrderService::instance().isChecking() && states.names().contains("NewOrdersSuccessState");
    }));
    // The first request plus one for everyone who asked meanwhile: three presses and the polls
    // together add just one.
    EXPECT_EQ(requestsTo(kNewOrders), 2);
}

// The desk's tab, its poll and the background order check all want the new orders as the desk
// opens: they take one read.
TEST_F(OrdersScreenTest, OpeningTheDeskReadsTheNewOrdersOnce)
{
    MainScreen* main = open(BeneficiaryType::restaurant);
    OrdersScreen* orders = ordersOf(main);
    // The page must have shown its empty list and the background check must have ended; counting
    // earlier could miss a second request still to come.
    ASSERT_TRUE(waitUntil([&] {
        return orders->currentPage()->shownState() == QStringLiteral("empty") && BackgroundOrderService::instance().isRunning()
               && !BackgroundOrderService::instance().isChecking();
    }));
    QCoreApplication::processEvents();
    EXPECT_EQ(requestsTo(kNewOrders), 1);
}

// The desk and its products tab both want the catalogue as the module opens: they take one read,
// and the products tab's refresh still reads it again.
TEST_F(OrdersScreenTest, OpeningTheDeskReadsTheCatalogueOnce)
{
    const QString catalogue = kApi + QStringLiteral("Products/GetAllProducts");
    backend->on("GET", catalogue).reply(200, R"([{"productid":"P-1","name":"Poulet braisé","sellingprice":2000,"isSellable":true}])");
    MainScreen* main = open(BeneficiaryType::shopping);
    auto* products = main->findChild<ProductsTab*>();
    ASSERT_NE(products, nullptr);
    // "list" means that the tab has received its records, so the single request counted next has
    // served it too.
    ASSERT_TRUE(waitUntil([&] { return products->shownState() == QStringLiteral("list"); })) << products->shownState().toStdString();
    QCoreApplication::processEvents();
    EXPECT_EQ(requestsTo(catalogue), 1);
    EXPECT_EQ(products->records().size(), 1u);

    main->findChild<QToolButton*>(QStringLiteral("refreshProductsButton"))->click();
    // The sharing covers requests made at the opening. A press on the button must reach the
    // backend again, or a changed catalogue would not show.
    EXPECT_TRUE(waitUntil([&] { return requestsTo(catalogue) == 2; }));
}

TEST_F(OrdersScreenTest, AGasMerchantGetsTheAlertWithoutTabSwitchOrBackgroundPoll)
{
    // The same arrival as for a restaurant, with three differences: the background service does
    // not run, the selected tab stays and no wake service is started.
    MainScreen* main = open(BeneficiaryType::gaz);
    ASSERT_TRUE(waitUntil([&] { return requestsTo(kNewOrders) >= 1; }));
    EXPECT_FALSE(BackgroundOrderService::instance().isRunning());
    // Stands on another tab, so that an unwanted switch to tab 0 would be noticed.
    main->selectTab(1);
    backend->on("GET", kNewOrders).reply(200, listOf({orderJson("S-1")}));
    clock.advance(5s);
    EXPECT_TRUE(waitUntil([&] { return popup() != nullptr; }));
    EXPECT_EQ(sound->alerts.size(), 1);
    EXPECT_EQ(main->selectedIndex(), 1);
    EXPECT_EQ(wakeCalls("startService"), 0);
}

TEST_F(OrdersScreenTest, TheBalanceIsMaskedShownByTheEyeAndMaskedAgainOnceAtTwentySeconds)
{
    MainScreen* main = open(BeneficiaryType::restaurant);
    OrdersScreen* orders = ordersOf(main);
    auto* balance = child<QLabel>(orders, "balanceLabel");
    auto* eye = child<QAbstractButton>(orders, "balanceEyeButton");
    // The text contains no-break spaces, written as escapes because they look like ordinary ones.
    // The label gets this text when the balance has arrived, so it is awaited before the eye is
    // pressed.
    ASSERT_TRUE(waitUntil([&] { return balance->text() == QString::fromUtf8("*******\u00A0F\u00A0CFA"); }));
    QTest::mouseClick(eye, Qt::LeftButton);
    // The backend's 1234567.6 is rounded to whole francs, giving 1 234 568 with narrow no-break
    // spaces between the thousands.
    EXPECT_EQ(balance->text(), QString::fromUtf8("1\u202F234\u202F568\u00A0F\u00A0CFA"));
    clock.advance(20s);
    EXPECT_EQ(balance->text(), QString::fromUtf8("*******\u00A0F\u00A0CFA"));
    QTest::mouseClick(eye, Qt::LeftButton);
    // After the second press, three times the 20 s pass and the amount is still shown: the timed
    // masking does not start again.
    clock.advance(60s);
    EXPECT_EQ(balance->text(), QString::fromUtf8("1\u202F234\u202F568\u00A0F\u00A0CFA")) << "masked once only";

    // Exactly one half is rounded up. The mask is equally long for 99 as for a million, so it does
    // not tell the size of the amount. An unknown balance gives an empty text even when it may be
    // shown.
    EXPECT_EQ(OrdersScreen::balanceText(rec::Number(1234567.5), true), QString::fromUtf8("1\u202F234\u202F568\u00A0F\u00A0CFA"));
    EXPECT_EQ(OrdersScreen::balanceText(rec::Number(99), false), QString::fromUtf8("*******\u00A0F\u00A0CFA"));
    EXPECT_EQ(OrdersScreen::balanceText(std::nullopt, true), QString());
}

TEST_F(OrdersScreenTest, TabPagesAreMadeWhenShownAndAskForTheirOwnList)
{
    MainScreen* main = open(BeneficiaryType::restaurant);
    OrdersScreen* orders = ordersOf(main);
    const QString ready = kSales + "GetAllSalesStatusOrderReadyByDescDate";
    // The ready tab has not been shown yet, so its list must not have been requested.
    EXPECT_EQ(requestsTo(ready), 0);
    orders->selectTab(3);
    ASSERT_TRUE(waitUntil([&] { return orders->currentPage()->shownState() == QStringLiteral("list"); }));
    EXPECT_EQ(orders->currentPage()->objectName(), QStringLiteral("readyOrdersTab"));
    EXPECT_EQ(requestsTo(ready), 1);
    orders->selectTab(4);
    ASSERT_TRUE(waitUntil([&] { return orders->currentPage()->shownState() == QStringLiteral("empty"); }));
    EXPECT_EQ(child<QLabel>(orders->currentPage(), "noOrdersLabel")->text(), QStringLiteral("Aucune commande trouvée."));
    // The tab has loaded once without trouble. A failing reply on the second visit shows that the
    // page asks again and reports the failure instead of keeping its former list.
    backend->on("GET", ready).reply(500, "{}");
    orders->selectTab(3);
    ASSERT_TRUE(waitUntil([&] { return orders->currentPage()->shownState() == QStringLiteral("error"); }));
    EXPECT_EQ(requestsTo(ready), 2) << "a tab seen again asks again";
}

TEST_F(OrdersScreenTest, AcceptingSucceedsOnlyOnTrueAndShowsTheOrdersInProgress)
{
    // The order is already in the first list, so the pop-up appears at the opening and has to be
    // closed before the list can be clicked.
    backend->on("GET", kNewOrders).reply(200, listOf({orderJson("S-1")}));
    MainScreen* main = open(BeneficiaryType::restaurant);
    OrdersScreen* orders = ordersOf(main);
    ASSERT_TRUE(waitUntil([&] { return orders->currentPage()->shownState() == QStringLiteral("list"); }));
    ASSERT_NE(popup(), nullptr);
    QTest::mouseClick(child<QAbstractButton>(popup(), "viewOrdersButton"), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return popup() == nullptr; }));

    QListView* list = orders->currentPage()->listView();
    // The click goes to the viewport, which receives the mouse in a Qt item view, at the centre of
    // the first row.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(0, 0)).center());
    auto* details = qobject_cast<OrderDetailsScreen*>(root->navigator().currentPage());
    ASSERT_NE(details, nullptr);
    EXPECT_EQ(child<QLabel>(details, "orderDetailsTitle")->text(), QStringLiteral("#CMD-S-1"));
    // The total 4500.5 in the order is rounded to 4 501.
    EXPECT_EQ(child<QLabel>(details, "orderTotal")->text(), QString::fromUtf8("TOTAL COMMANDE: 4\u202F501\u00A0F\u00A0CFA"));

    // Refusals, and a time-out after which the order is still among the new ones once the settle
    // time has passed (the look-up below tells the accept was not carried out; before that time
    // it is "not yet", see the tests below).
    orderActionTimeLimit = 300ms;
    UnsettledWrites::instance().setSettleTime(0s);
    // Runs through the failing replies on one detail screen, so each case also proves that the
    // previous one left its buttons usable.
    for (const FailureReply& failure : actionFailures()) {
        if (failure.status == 0)
            continue; // no network: the look-up cannot read the lists either (see below)
        SCOPED_TRACE(failure.what);
        arm(*backend, "POST", kAccept, failure);
        QTest::mouseClick(child<QAbstractButton>(details, "acceptOrderButton"), Qt::LeftButton);
        // "false" is the backend's refusal; anything else tells nothing until the lists do.
        const QString expected = failure.body == "false" ? kRefused : kNotDone;
        // The message is awaited first and the button after it, because the actions may be rebuilt
        // later than the message appears.
        ASSERT_TRUE(waitUntil([&] { return shownMessage() == expected; })) << shownMessage().toStdString();
        ASSERT_TRUE(waitUntil([&] { return child<QAbstractButton>(details, "acceptOrderButton") != nullptr; })) << "the buttons are back";
        EXPECT_EQ(root->navigator().currentPage(), details);
        // Without this the next case could pass on the message left by this one, since several
        // share the same text.
        root->navigator().messages().removeCurrentSnackBar();
    }

    backend->on("POST", kAccept).reply(200, "true");
    // The screen closes itself on success. QPointer shows its deletion, whereas the plain pointer
    // must not be used any more after that.
    QPointer<OrderDetailsScreen> closing(details);
    QTest::mouseClick(child<QAbstractButton>(details, "acceptOrderButton"), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return closing.isNull(); }));
    // Searches from the end, because the failing attempts above sent requests to the same address.
    const RecordedRequest& sent = *std::find_if(backend->requests().rbegin(), backend->requests().rend(),
                                                [](const RecordedRequest& r) { return r.address == kAccept; });
    EXPECT_EQ(sent.method, QByteArray("POST"));
    // A header that was not sent reads as an empty value.
    EXPECT_EQ(sent.header("X-Tenant"), QByteArray());
    EXPECT_EQ(root->navigator().currentPage(), main);
    EXPECT_EQ(main->selectedIndex(), 0);
    EXPECT_EQ(orders->currentIndex(), 2) << "\"En cours\"";
}

// An action whose answer is lost is looked up in the order lists: found moved, it was carried
// out; still where it was, the backend may still be working on it ("not yet"): nothing is offered
// on that order until the record of unsettled writes settles it. A request that never left is
// known not sent.
TEST_F(OrdersScreenTest, AnActionLeftWithoutAnAnswerIsLookedUpInTheOrderListsBeforeItIsOfferedAgain)
{
    const QString kInProgress = kSales + QStringLiteral("GetAllSalesStatusOrderBeingProcessesByDescDate");
    const QString kTreated = kSales + QStringLiteral("GetAllOtherSalesStatusByDescDate");
    const QString kCollected = kSales + QStringLiteral("BeneficiaryConfirmUserReceivedOrder/S-1");
    // Three outcomes of a lost answer: the screen closes because the action was carried out, the
    // action is reported as not sent, or it remains unknown and is held back.
    enum class Shown { closed, refused, unconfirmed };
    const struct {
        const char* what;
        OrderStatus status;
        const char* button;
        QString action;
        QString holding; // the list that holds S-1 when the look-up reads it
        bool noNetwork;
        Shown shown;
    } cases[] = {
        {"accepted: in progress", OrderStatus::pending, "acceptOrderButton", kAccept, kInProgress, false, Shown::closed},
        {"not accepted yet: still new", OrderStatus::pending, "acceptOrderButton", kAccept, kNewOrders, false, Shown::unconfirmed},
        {"no list tells", OrderStatus::pending, "acceptOrderButton", kAccept, QString(), false, Shown::unconfirmed},
        {"collected: in the history", OrderStatus::ready, "collectedOrderButton", kCollected, kTreated, false, Shown::closed},
        // Last: the host stays refused.
        {"no network: never sent", OrderStatus::pending, "acceptOrderButton", kAccept, kNewOrders, true, Shown::refused},
    };
    MainScreen* main = open(BeneficiaryType::restaurant);
    ASSERT_NE(main, nullptr);
    // Keeps the test short, since a hanging request ends only through this limit.
    orderActionTimeLimit = 300ms;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The unconfirmed cases leave a record for S-1. It would hold back the action of the next
        // case on the same order.
        UnsettledWrites::instance().removeAll();
        backend->on("POST", c.action).hang();
        // All five lists are emptied before the one named by the case gets S-1. The order is then
        // in a single list, or in none when the case names none.
        for (const QString& list : {kNewOrders, kSales + "GetAllLaterSalesStatusByDescDate", kInProgress,
                                    kSales + "GetAllSalesStatusOrderReadyByDescDate", kTreated})
            backend->on("GET", list).reply(200, "[]");
        if (!c.holding.isEmpty())
            backend->on("GET", c.holding).reply(200, listOf({orderJson("S-1")}));
        if (c.noNetwork)
            backend->refuse(QUrl(kApi).host());
        // The screen is built directly with the status of the case, so no list has to be opened
        // and clicked.
        auto* details = new OrderDetailsScreen(appOwners(), OrderModel::fromMap(rec::Json::parse(orderJson("S-1").toStdString())), c.status);
        root->navigator().push(details);
        QPointer<OrderDetailsScreen> screen(details);
        // Four cases use the same accept address, so the requests of this case are found by
        // difference.
        const int sentBefore = requestsTo(c.action);
        QTest::mouseClick(child<QAbstractButton>(details, c.button), Qt::LeftButton);
        switch (c.shown) {
        case Shown::closed:
            ASSERT_TRUE(waitUntil([&] { return screen.isNull(); })) << "a carried-out action closes as on its answer";
            // A settled action must leave no record behind, otherwise later actions on the order
            // would still be held back.
            EXPECT_FALSE(UnsettledWrites::instance().on(QStringLiteral("order:S-1")));
            break;
        case Shown::refused:
            // Both the message and the button are awaited: a request known not to have left may be
            // repeated at once.
            ASSERT_TRUE(waitUntil([&] { return shownMessage() == kNotSent && child<QAbstractButton>(details, c.button); }))
                << shownMessage().toStdString();
            EXPECT_FALSE(details->isActionUnconfirmed());
            EXPECT_FALSE(UnsettledWrites::instance().on(QStringLiteral("order:S-1"))) << "known not sent";
            break;
        case Shown::unconfirmed:
            // The actions area is rebuilt on the turn after the look-up's end.
            ASSERT_TRUE(waitUntil([&] {
                return details->isActionUnconfirmed() && !details->isActionRunning()
                       && child<QLabel>(details, "orderActionUnconfirmed") != nullptr;
            }));
            EXPECT_TRUE(shownMessage().startsWith(QStringLiteral("Pas de réponse du serveur"))) << shownMessage().toStdString();
            EXPECT_TRUE(child<QLabel>(details, "orderActionUnconfirmed")->text().contains(QStringLiteral("en cours de vérification jusqu'à")));
            // None of the three buttons may be there, whatever the status, because a second action
            // could contradict the one whose result is unknown.
            for (const char* button : {"acceptOrderButton", "rejectOrderButton", "collectedOrderButton"})
                EXPECT_EQ(child<QAbstractButton>(details, button), nullptr) << button << " is offered again";
            root->resize(1200, 700);
            EXPECT_TRUE(root->grab().save(QDir(screenshotFolder()).filePath(QStringLiteral("order_details_unconfirmed.png"))));
            break;
        }
        if (!c.noNetwork) {
            // The look-up reads lists and must not send the action again. Without a network the
            // count is left out, because nothing reaches the backend.
            EXPECT_EQ(requestsTo(c.action), sentBefore + 1) << "sent once, never again by the look-up";
        }
        root->navigator().messages().removeCurrentSnackBar();
        // In the closed cases the screen is already gone and QPointer is null; in the others it
        // has to be taken off the stack here.
        if (screen)
            root->navigator().popRoute(screen);
        ASSERT_TRUE(waitUntil([&] { return screen.isNull() || !screen->isVisible(); }));
    }
}

// The backend records an accept after the application gave up on it: until a look-up finds it,
// neither Accept nor Reject of that order is sent, from the screen that sent it, another one
// opened on the same order, or after a restart; found, the order shows accepted, held once.
TEST_F(OrdersScreenTest, ALateAcceptHoldsBackEveryActionOnItsOrderUntilItIsFoundAccepted)
{
    const QString kInProgress = kSales + QStringLiteral("GetAllSalesStatusOrderBeingProcessesByDescDate");
    const QString kReject = kSales + QStringLiteral("BeneficiaryRefuseOrder/S-1");
    MainScreen* main = open(BeneficiaryType::restaurant);
    ASSERT_NE(main, nullptr);
    orderActionTimeLimit = 300ms;
    // The backend receives the accept but answers on release, long after the limit of 300 ms. The
    // order stays among the new ones until then, so the look-up cannot settle it.
    backend->on("POST", kAccept).holdUntilReleased().reply(200, "true");
    backend->on("GET", kNewOrders).reply(200, listOf({orderJson("S-1")}));
    const auto details = [&] {
        auto* screen = new OrderDetailsScreen(appOwners(), OrderModel::fromMap(rec::Json::parse(orderJson("S-1").toStdString())), OrderStatus::pending);
        root->navigator().push(screen);
        return screen;
    };
    QPointer<OrderDetailsScreen> first(details());
    QTest::mouseClick(child<QAbstractButton>(first, "acceptOrderButton"), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return first->isActionUnconfirmed() && !first->isActionRunning(); }));

    // Another screen on the same order offers nothing either, and sends nothing when asked.
    QPointer<OrderDetailsScreen> second(details());
    // Checked without a wait: the new screen must know of the open action from the start, before
    // anyone can press a button.
    EXPECT_TRUE(second->isActionUnconfirmed());
    EXPECT_EQ(child<QAbstractButton>(second, "rejectOrderButton"), nullptr);
    // The button is missing, so the event goes straight to the bloc. This shows that the action is
    // held back there too and not just hidden on the screen.
    root->registry().get<MerchantBloc>().add(RejectOrderEvent(QStringLiteral("S-1")));
    // After a restart the record holds it the same: unknown, on that order.
    const std::optional<UnsettledWrite> held =
        UnsettledWrites(OfflineSalesQueueRepository::instance().databasePath()).on(QStringLiteral("order:S-1"));
    // The record is read through a second UnsettledWrites object on the same database file, so it
    // shows what was stored and not what the running one remembers.
    ASSERT_TRUE(held);
    // The request is no longer waiting for its answer, but its outcome is still open; the stored
    // action tells the look-up what to search for.
    EXPECT_FALSE(held->inFlight);
    EXPECT_EQ(held->identity.at("action"), "accept");

    // The backend records it: the order moves to the orders in progress, and a look-up finds it.
    backend->releaseHeld();
    // The order moves from one list to the other, which is how the look-up can tell that the
    // accept was carried out.
    backend->on("GET", kNewOrders).reply(200, "[]");
    backend->on("GET", kInProgress).reply(200, listOf({orderJson("S-1")}));
    // (The background checker may be looking it up at the same moment: either settles it.)
    QCoro::waitFor(UnsettledWriteChecker::instance().checkNow(held->id));
    // Found, the action leaves the record. Both screens then close, although just one of them had
    // sent it.
    ASSERT_TRUE(waitUntil([&] { return !UnsettledWrites::instance().find(held->id); }));
    ASSERT_TRUE(waitUntil([&] { return first.isNull() && second.isNull(); })) << "both show it accepted";
    // One accept was sent in total, and the rejection added to the bloc above did not reach the
    // backend even after the accept was settled.
    EXPECT_EQ(requestsTo(kAccept), 1);
    EXPECT_EQ(requestsTo(kReject), 0);
}

TEST_F(OrdersScreenTest, TheButtonsFollowTheStatusAndReadyShowsItsPanelAtOnce)
{
    // Marking an order as ready replaces both its buttons with the panel. For a ready order the
    // collector decides: the three that contain the same word, alone or after another one and in
    // either letter case, leave no button, while "Client" and an empty collector leave
    // "collected".
    const struct {
        OrderStatus status;
        bool readyMarked;
        QString collector;
        QStringList actions;
    } cases[] = {
        {OrderStatus::pending, false, "Client", {"reject", "accept"}},
        {OrderStatus::inProgress, false, "Client", {"reject", "ready"}},
        {OrderStatus::inProgress, true, "Client", {"readyPanel"}},
        {OrderStatus::ready, false, "Client", {"collected"}},
        {OrderStatus::ready, false, "", {"collected"}},
        {OrderStatus::ready, false, "Livreur TESSALY", {}},
        {OrderStatus::ready, false, "tessaly", {}},
        {OrderStatus::ready, false, "TESSALY", {}},
        {OrderStatus::history, false, "Client", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(OrderDetailsScreen::actionsFor(c.status, c.readyMarked, c.collector), c.actions)
            << int(c.status) << " " << c.collector.toStdString();

    // A fixed day is passed in, so the result does not depend on when the test runs. The same day
    // gives the word for today with the time; the first of the month gives the full date.
    const QDate today(2026, 12, 14);
    EXPECT_EQ(OrderDetailsScreen::reservedForText("2026-12-14T08:15:00", today, "fr"), QStringLiteral("aujourd'hui à: 08:15"));
    EXPECT_EQ(OrderDetailsScreen::reservedForText("2026-12-14T08:15:00", today, "en"), QStringLiteral("today at: 8:15\u202FAM"));
    EXPECT_EQ(OrderDetailsScreen::reservedForText("2026-12-01T08:15:00", today, "fr"), QStringLiteral("01/12/2026 08:15"));

    // Ready: the panel replaces the buttons before the backend answers; it sends nothing, so it
    // needs no loader while the ready request runs.
    open(BeneficiaryType::restaurant);
    // The request gets no answer, so whatever the screen shows from here on cannot come from one.
    backend->on("POST", kSales + "BeneficiaryOrderReady/S-1").hang();
    auto* details = new OrderDetailsScreen(appOwners(), OrderModel::fromMap(rec::Json::parse(orderJson("S-1").toStdString())), OrderStatus::inProgress);
    root->navigator().push(details);
    QTest::mouseClick(child<QAbstractButton>(details, "readyOrderButton"), Qt::LeftButton);
    // The mark is set within the click itself, but the panel that shows it is built later and has
    // to be awaited.
    EXPECT_TRUE(details->isReadyMarked());
    ASSERT_TRUE(waitUntil([&] { return child<QWidget>(details, "readyPanel") != nullptr; }));
    EXPECT_TRUE(details->isActionRunning());
    // The reject button must be gone with the ready button, since the panel takes the place of
    // both.
    EXPECT_EQ(child<QAbstractButton>(details, "rejectOrderButton"), nullptr);
    EXPECT_NE(child<QAbstractButton>(details, "readyPanelOrdersButton"), nullptr);
    // The request may reach the backend after the panel is shown. Waiting for the first one and
    // then comparing with 1 also reveals a duplicate.
    EXPECT_TRUE(waitUntil([&] { return requestsTo(kSales + "BeneficiaryOrderReady/S-1") > 0; }));
    EXPECT_EQ(requestsTo(kSales + "BeneficiaryOrderReady/S-1"), 1);
    EXPECT_NE(child<QWidget>(details, "readyPanel") , nullptr) << "the answer is still awaited";
}

TEST_F(OrdersScreenTest, ARefusedReadyTakesItsPanelAwayAndOffersTheButtonsAgain)
{
    open(BeneficiaryType::restaurant);
    const QString ready = kSales + QStringLiteral("BeneficiaryOrderReady/S-1");
    // Two ways to refuse: a successful reply with the body "false" has no words, so the general
    // message is shown, while a 400 brings a message that must be shown as it is.
    const struct {
        const char* what;
        int status;
        QByteArray body;
        const char* shown;
    } refusals[] = {{"false", 200, "false", "Le changement d'état de la commande a été refusé par le serveur."},
                    {"a 400 with the backend's words", 400, R"({"message":"Commande annulée par le client"})", "Commande annulée par le client"}};
    for (const auto& refusal : refusals) {
        SCOPED_TRACE(refusal.what);
        backend->on("POST", ready).reply(refusal.status, refusal.body);
        auto* details = new OrderDetailsScreen(appOwners(), OrderModel::fromMap(rec::Json::parse(orderJson("S-1").toStdString())),
                                               OrderStatus::inProgress);
        root->navigator().push(details);
        QPointer<OrderDetailsScreen> screen(details);
        QTest::mouseClick(child<QAbstractButton>(details, "readyOrderButton"), Qt::LeftButton);
        // The button is awaited along with the message, because the checks below look at the
        // rebuilt actions.
        ASSERT_TRUE(waitUntil([&] { return shownMessage() == QString::fromUtf8(refusal.shown) && child<QAbstractButton>(details, "readyOrderButton"); }))
            << shownMessage().toStdString();
        // The mark was set before the answer, so a refusal has to take it back; otherwise the
        // panel would claim a ready order beside the error.
        EXPECT_FALSE(details->isReadyMarked());
        EXPECT_EQ(child<QWidget>(details, "readyPanel"), nullptr) << "\"Commande prête\" beside the error";
        EXPECT_NE(child<QAbstractButton>(details, "rejectOrderButton"), nullptr);
        // A refusal is a known outcome. Nothing remains to be looked up, and the order may be
        // acted on again.
        EXPECT_FALSE(details->isActionUnconfirmed());
        root->navigator().messages().removeCurrentSnackBar();
        // The screen stays open after a refusal, so it is removed before the next case opens its
        // own.
        root->navigator().popRoute(details);
        ASSERT_TRUE(waitUntil([&] { return screen.isNull() || !screen->isVisible(); }));
    }
}

TEST_F(OrdersScreenTest, AnActionKeepsItsLoaderThroughThePollUntilItsOwnAnswer)
{
    MainScreen* main = open(BeneficiaryType::restaurant);
    OrdersScreen* orders = ordersOf(main);
    // The first list has to be in before the recorder starts, so that the success state awaited
    // below belongs to the poll.
    ASSERT_TRUE(waitUntil([&] { return orders->currentPage()->shownState() == QStringLiteral("empty"); }));
    // The accept answers well after the next 5 s poll has answered.
    backend->on("POST", kAccept).reply(200, "true").after(3s);
    auto* details = new OrderDetailsScreen(appOwners(), OrderModel::fromMap(rec::Json::parse(orderJson("S-1").toStdString())), OrderStatus::pending);
    root->navigator().push(details);
    QPointer<OrderDetailsScreen> closing(details);
    // Recording begins just before the click, so the states of the opening are not counted.
    StateRecorder states(root->registry().get<MerchantBloc>());
    QTest::mouseClick(child<QAbstractButton>(details, "acceptOrderButton"), Qt::LeftButton);
    clock.advance(5s);
    // The poll's success passes through the same bloc as the answer to the accept. It must not be
    // taken for that answer, which would remove the loader and offer the buttons again.
    states.waitFor<NewOrdersSuccessState>();
    QCoreApplication::processEvents();
    ASSERT_TRUE(details->isActionRunning()) << "the accept is still awaited";
    for (const char* button : {"acceptOrderButton", "rejectOrderButton"})
        EXPECT_EQ(child<QAbstractButton>(details, button), nullptr) << button << " is back before the accept has answered";
    ASSERT_TRUE(waitUntil([&] { return closing.isNull(); })) << "its own answer closes it";
    // One request in spite of the poll in between, and the desk then stands on the orders in
    // progress.
    EXPECT_EQ(requestsTo(kAccept), 1);
    EXPECT_EQ(orders->currentIndex(), 2);
}

TEST_F(OrdersScreenTest, EachPollWaitsForItsLastRequestAgainstASilentBackend)
{
    // Set before open(): the new orders and the history are held and can be released at the end,
    // whereas the balance is not answered in this test.
    backend->on("GET", kNewOrders).reply(200, "[]").holdUntilReleased();
    backend->on("GET", kSales + "BeneficiaryBalances").hang();
    backend->on("GET", kSales + "GetAllOtherSalesStatusByDescDate").reply(200, "[]").holdUntilReleased();
    open(BeneficiaryType::restaurant);
    StateRecorder states(root->registry().get<MerchantBloc>());
    const auto newOrdersAsked = [&] {
        return std::count_if(backend->requests().begin(), backend->requests().end(),
                             [](const RecordedRequest& r) { return r.address == kNewOrders; });
    };
    ASSERT_TRUE(waitUntil([&] { return newOrdersAsked() == 1; })) << "the opening asks for the new orders";
    // Ten minutes: 120 ticks of the new-order poll, 2 of the history poll, 5 of the background poll.
    for (int tick = 0; tick < 120; ++tick)
        clock.advance(5s);
    // Lets the requests that the ticks may have queued start, so that they are counted below.
    QCoreApplication::processEvents();
    const auto started = [&](const QString& loading) { return states.names().count(loading); };
    EXPECT_EQ(started("NewOrdersLoadingState"), 1);
    // Two ticks of the history poll were due, but the second found the first request unanswered
    // and started none.
    EXPECT_EQ(started("TreatedOrdersLoadingState"), 1);
    EXPECT_EQ(started("AccountBalanceLoadingState"), 0) << "the balance asked for at the opening is still open";
    // The background service is still waiting as well; its four further polls added no request.
    EXPECT_TRUE(BackgroundOrderService::instance().isChecking());
    EXPECT_EQ(newOrdersAsked(), 1) << "ten minutes, still the one request of the new orders";
    // The one request of each list ends before the next test asks for it.
    backend->on("GET", kNewOrders).reply(200, "[]");
    backend->on("GET", kSales + "GetAllOtherSalesStatusByDescDate").reply(200, "[]");
    backend->releaseHeld();
    EXPECT_TRUE(waitUntil([&] {
        return !BackgroundOrderService::instance().isChecking() && states.names().contains("NewOrdersSuccessState")
               && states.names().contains("TreatedOrdersSuccessState");
    }));
}

TEST_F(OrdersScreenTest, LeavingTheModuleOrSigningOutStopsBothPolls)
{
    // Once the screen has gone, ten minutes bring no request for new orders.
    const auto expectPollsEndWith = [&](const QPointer<MainScreen>& closing) {
        // The screen must really be destroyed before counting, because its poll can run as long as
        // it exists.
        ASSERT_TRUE(waitUntil([&] { return closing.isNull(); }));
        EXPECT_FALSE(BackgroundOrderService::instance().isRunning());
        // A poll sent just before the screen went can still be on its way to the backend under
        // load: count once the requests have stopped arriving.
        int before = requestsTo(kNewOrders);
        // Three waits of 100 ms in a row without a new request count as quiet. A single new one
        // sets the count back to 0, so a slow machine gets more time.
        for (int settled = 0; settled < 3;) {
            QTest::qWait(100);
            const int now = requestsTo(kNewOrders);
            settled = now == before ? settled + 1 : 0;
            before = now;
        }
        // 600 s would be 120 ticks of the 5 s poll. The short wait that follows gives a request
        // sent by a surviving timer time to arrive.
        clock.advance(600s);
        QTest::qWait(100);
        EXPECT_EQ(requestsTo(kNewOrders), before);
    };
    MainScreen* main = open(BeneficiaryType::restaurant);
    ASSERT_TRUE(waitUntil([&] {
        return BackgroundOrderService::instance().isRunning() && requestsTo(kNewOrders) >= 1
               && !BackgroundOrderService::instance().isChecking();
    }));
    // The first list must have been shown, because the recorder created next counts the refreshes
    // from 1.
    ASSERT_TRUE(waitUntil([&] { return ordersOf(main)->currentPage()->shownState() == QStringLiteral("empty"); }));
    // A refresh every 5 s, each once the one before has answered.
    StateRecorder states(root->registry().get<MerchantBloc>());
    for (int refresh = 1; refresh <= 24; ++refresh) {
        clock.advance(5s);
        // Waiting for the answer before the next tick matters: a poll that finds its last request
        // open sends none, and the count would fall behind.
        ASSERT_TRUE(waitUntil([&] { return states.names().count(QStringLiteral("NewOrdersSuccessState")) == refresh; }));
    }
    // (A background poll due with a refresh joins it: it adds no request.)
    ASSERT_TRUE(waitUntil([&] { return requestsTo(kNewOrders) >= 25; })) << "the read at opening and 24 refreshes";

    // Through the module chooser, opened over the main screen as the account tab does.
    editSignedIn([&](ResultModel& record) { record.beneficiaryId = QStringLiteral("B-7"); });
    // Code 300 gives the chooser the menuTile_event tile that is clicked below. The record is
    // edited after the desk was opened as a restaurant.
    editSignedIn([&](ResultModel& record) { record.beneficiaryCatCode = QStringLiteral("300"); });
    auto* chooser = new MenuChoice(appOwners());
    root->navigator().push(chooser);
    QPointer<MainScreen> earlier(main);
    QTest::mouseClick(chooser->findChild<QAbstractButton*>(QStringLiteral("menuTile_event")), Qt::LeftButton);
    expectPollsEndWith(earlier);

    // Signing out (the backend refuses the session) does the same.
    main = open(BeneficiaryType::shopping);
    // Checks that the background service runs again for the new module, since its stop is what the
    // second half tests.
    ASSERT_TRUE(waitUntil([&] { return BackgroundOrderService::instance().isRunning(); }));
    earlier = main;
    // Raises the flag that a refused session sets, without needing a refused request.
    unauthorized().setValue(true);
    // The sign-in shows over the merchant's pages; another user's sign-in takes them all away.
    ASSERT_TRUE(waitUntil([&] { return root->navigator().topRoute() != earlier.data(); }));
    // A plain widget is enough as the next page; what counts is that every other page is removed.
    root->navigator().pushAndRemoveAll(new QWidget);
    expectPollsEndWith(earlier);
    // Counts the timers waiting on the manual clock: a poll, countdown or masking timer that
    // outlived its screen would show here.
    EXPECT_EQ(clock.pendingCount(), 0) << "no timer left";
}

TEST_F(OrdersScreenTest, ScreenshotsOfTheOrdersAndOfTheDetailInEachStatus)
{
    // S-1 has a driver and a comment, and S-2 has another status and is meant for later, so the
    // pictures show these details too.
    backend->on("GET", kNewOrders).reply(200, listOf({orderJson("S-1", R"("driverName":"Kofi","driverContact":"+22890000001","orderComment":"Sans piment")"),
                                                      orderJson("S-2", R"("code":"07","status":"Livrée","isForLater":true)")}));
    const QDir folder(screenshotFolder());
    for (const char* language : {"fr", "en"}) {
        for (const auto& [theme, mode] : {std::pair{"light", 1.0}, std::pair{"dark", 0.0}}) {
            AppLocalizations::setActiveLanguage(QString::fromLatin1(language));
            // Language and theme are stored before open(), so that the root built there finds them
            // when it starts.
            QCoro::waitFor(LocalStorage(StorageKeys::appLanguage).setData(QString::fromLatin1(language)));
            QCoro::waitFor(LocalStorage(StorageKeys::themeMode).setData(mode));
            for (const QSize& size : {QSize(1200, 700), QSize(1920, 1080)}) {
                // Every opening sees its orders for the first time, so that the pop-up shows.
                NewOrderNotificationService::instance().reset({sound, wake, &clock});
                // Two languages, two themes and two sizes make eight openings. Each gives six
                // pictures: the pop-up, the list and the detail in four statuses.
                MainScreen* main = open(BeneficiaryType::restaurant);
                root->resize(size);
                OrdersScreen* orders = ordersOf(main);
                ASSERT_TRUE(waitUntil([&] { return orders->currentPage()->shownState() == QStringLiteral("list") && popup(); }));
                // Gives for example "fr_light_1200x700", so no picture overwrites another.
                const QString suffix = QStringLiteral("%1_%2_%3x%4").arg(QLatin1String(language), QLatin1String(theme)).arg(size.width()).arg(size.height());
                // The pop-up once faded in.
                auto* fade = qobject_cast<QGraphicsOpacityEffect*>(popup()->graphicsEffect());
                // A picture taken during the fade would show a half-transparent pop-up and differ
                // from run to run. The pointer is checked as well, so a missing effect fails here
                // instead of crashing.
                ASSERT_TRUE(waitUntil([&] { return fade && fade->opacity() >= 1.0; }));
                EXPECT_TRUE(root->grab().save(folder.filePath(QStringLiteral("orders_new_order_popup_%1.png").arg(suffix))));
                // The pop-up covers the desk, so it is closed and its removal awaited before the
                // list is pictured.
                QTest::mouseClick(child<QAbstractButton>(popup(), "viewOrdersButton"), Qt::LeftButton);
                ASSERT_TRUE(waitUntil([&] { return popup() == nullptr; }));
                EXPECT_TRUE(root->grab().save(folder.filePath(QStringLiteral("orders_screen_%1.png").arg(suffix))));
                // The cards lie on the theme's surface, readable in both themes.
                EXPECT_EQ(firstCardFill(orders->currentPage()->listView()), activeTheme().colorScheme.surface);
                for (const auto& [status, name] : {std::pair{OrderStatus::pending, "pending"}, std::pair{OrderStatus::inProgress, "in_progress"},
                                                   std::pair{OrderStatus::ready, "ready"}, std::pair{OrderStatus::history, "history"}}) {
                    // The same first order is shown under each status, whatever its own fields
                    // say, because the status is passed in separately.
                    auto* details = new OrderDetailsScreen(appOwners(), orders->currentPage()->model()->records().front(), status);
                    root->navigator().push(details);
                    // Gives the event loop a moment to lay out and paint the new page before its
                    // pixels are read.
                    QTest::qWait(20);
                    EXPECT_EQ(firstCardFill(child<QListView>(details, "orderLines")), activeTheme().colorScheme.surface);
                    EXPECT_TRUE(root->grab().save(folder.filePath(QStringLiteral("order_details_%1_%2.png").arg(QLatin1String(name), suffix))));
                    root->navigator().pop();
                }
            }
        }
    }
    // Stored settings are put back to the light theme and French, which the loop has left on dark
    // and English.
    QCoro::waitFor(LocalStorage(StorageKeys::themeMode).setData(1.0));
    QCoro::waitFor(LocalStorage(StorageKeys::appLanguage).setData(QStringLiteral("fr")));
}
