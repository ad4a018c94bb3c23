// A refresh that fails keeps what the screen knew and says it is not up to date, and why: every
// list screen, each against the test backend made silent (no reply within the time limit), erring
// (an error status), answering an object without the list, or answering the list with an amount
// that cannot be one, after a first good read.

#include "app/data/local_cache_store.h"
#include "app/data/requests/http_transport.h"
#include "app/data/storage_keys.h"
#include "app/presentation/components/custom_error_widget.h"
#include "app/presentation/components/pos_product_tile.h"
#include "app/presentation/components/snack_bar.h"
#include "app/presentation/navigation/message_host.h"
#include "app/presentation/navigation/navigator.h"
#include "app/presentation/screens/account/reversals_tab.h"
#include "app/presentation/screens/cashier/cashier_screen.h"
#include "app/presentation/screens/catalogue/customers_management_screen.h"
#include "app/presentation/screens/catalogue/packages_management_screen.h"
#include "app/presentation/screens/catalogue/products_management_screen.h"
#include "app/presentation/screens/catalogue/service_packages_management_screen.h"
#include "app/presentation/screens/catalogue/tpe_management_screen.h"
#include "app/presentation/screens/catalogue/units_management_screen.h"
#include "app/presentation/screens/history/all_sales.h"
#include "app/presentation/screens/history/finance_history_tab.h"
#include "app/presentation/screens/orders/orders_tab.h"
#include "app/presentation/screens/ticketing/statistics_screen.h"
#include "app/presentation/screens/ticketing/ticket_orders_history_screen.h"
#include "app/presentation/state/merchant_bloc.h"
#include "app/utils/globals.h"
#include "app/utils/now_source.h"
#include "app/utils/unawaited.h"
#include "support/app_root.h"
#include "support/backend_fixture.h"
#include "support/sale_history_samples.h"
#include "support/wait_until.h"
#include "support/signed_in_edit.h"

#include <QLabel>
#include <QListView>
#include <QTemporaryDir>

#include <functional>

using namespace std::chrono_literals;
using namespace SaleSamples;

namespace {

// Routes are registered by their whole address, so a screen that asks another host or path misses
// the reply armed for it.
const QString kApi = QStringLiteral("https://tg.merchant-backend.test/api/");
// The query is part of this address because the route is registered with on(); the finance summary
// further down goes through onAnyQuery() instead.
const QString kCashierList = kApi + "BeneficiaireTransaction/GetSalesForCashier?onlyPending=true&take=100";
const QString kTpeList = kApi + QStringLiteral("TpeAccountApi/GetAllTpe");
// The clock is held on the day the dated rows below carry, 16 December 2026, so a screen that
// looks at today's rows still finds them.
const QDateTime kNow(QDate(2026, 12, 16), QTime(15, 30));

// One screen under test: what its route answers when it reads well (and, for a list of
// amounts, the same list with one amount that cannot be one), how it is made and when it has read,
// how it is asked to refresh, and whether it still shows what it read.
struct RefreshCase {
    // Goes into the trace of each run together with the failure's name, as all runs share the same
    // assertion lines.
    const char* name;
    QByteArray method;
    QString address;
    QByteArray goodReply;
    QByteArray hostileReply; // empty: the list holds no amount
    // Called once per run with that run's own root. The new widget goes straight to the navigator,
    // and the test does not delete it.
    std::function<QWidget*(RootView&)> make;
    // Polled from the moment the screen is pushed, so it has to give false, not crash, while
    // nothing has been read: the cashier case tests sales() before asking its size.
    std::function<bool(QWidget*)> loaded;
    // Called twice per run: once against the failing route, once after the good reply is back.
    std::function<void(QWidget*)> refresh;
    const char* notice; // the object name of the screen's "not refreshed" line
    // Asked only after loaded() has been true, which is why the cashier case reads the size of
    // sales() here without testing it first.
    std::function<bool(QWidget*)> keepsWhatItRead;
    // Only the sales history sets this to false. It then skips the failures marked onlyOwnReaders
    // and the check made while the read is still under way.
    bool ownReader = true; // kept through a read and told as below (the sales history has its own ways)
};

// The ways a refresh fails, and the words that tell it.
struct Failure {
    const char* name;
    // Receives the case as well as the route, because the impossible amount differs from one list
    // to the next; the other three ways ignore the case.
    std::function<void(Route&, const RefreshCase&)> arm;
    // Compared as a prefix of the notice, so a screen may add words after it.
    QString says;
    bool onlyOwnReaders = false;
    // Skips the lists whose hostileReply is empty, which would otherwise be answered with an empty
    // body instead of a bad amount.
    bool needsHostileReply = false;
};

// Gives null when the widget is of another class. The callers use the result unchecked, which
// holds because each case's make() built that very class.
template <typename Screen>
Screen* as(QWidget* widget)
{
    return qobject_cast<Screen*>(widget);
}

// A list view of the screen that shows `rows` rows and is on screen.
bool shows(QWidget* screen, const char* list, int rows)
{
    // The search goes through all descendants by object name, so the list may sit at any depth of
    // the screen.
    auto* view = screen->findChild<QListView*>(QString::fromLatin1(list));
    // The null test comes first, so a missing view counts as not shown. isVisible() is false when
    // any parent is hidden, so a list that keeps its rows behind an error view or a loader does
    // not pass either.
    return view && view->model()->rowCount() == rows && view->isVisible();
}

// Hands out the bloc held by this root's owners. The new orders case sends it an event instead of
// calling the tab, and the payouts tab is built on it.
MerchantBloc& blocOf(RootView& app)
{
    return *app.owners().merchantBloc.get();
}

// In the three patterns below, %1 stands where the amount goes, unquoted, so that one text gives
// both the good reply and the hostile one.
const QString kOrdersAddress = kApi + QStringLiteral("BeneficiarySales/GetAllSalesStatusOrderByDescDate");
const QString kOrders = QStringLiteral(R"([{"saleid":"O-1","reference":"CMD-1","date":"2026-12-16T12:30:00","status":"En attente",)"
                                       R"("code":"02","totalAmount":%1,"salesProducts":[]}])");
const QString kEvents = QStringLiteral(R"([{"id":"E-1","name":"Concert","imagesUrls":[],"eventHour":"20:00",)"
                                       R"("tessalyCommissionValue":%1}])");
const QString kProducts = QStringLiteral(R"([{"productid":"P-1","name":"Riz","sellingprice":%1,"coastPrice":500}])");

// The value is pasted in as raw JSON, so it is read as a number: filled(kProducts, "-5") gives
// "sellingprice":-5, which is well-formed JSON with an amount no price can have.
QByteArray filled(const QString& pattern, const char* value)
{
    return pattern.arg(QString::fromLatin1(value)).toUtf8();
}

} // namespace

// Signs in a cashier, stops the clock at kNow and leaves root empty: the tests make it themselves,
// since two of them need a new root for each failure they go through.
class FailedRefreshTest : public BackendTest {
protected:
    // Runs once, before the first test, so the variable is set before any root is made. The folder
    // is static because it must outlive this function; it is removed when the program ends.
    static void SetUpTestSuite()
    {
        static QTemporaryDir folder; // the offline queue file of this run
        qputenv("LOCALAPPDATA", folder.path().toUtf8());
    }
    // The base goes first, as it brings the backend used below, and signIn() comes before
    // editSignedIn(), which changes the record of whoever is signed in.
    void SetUp() override
    {
        BackendTest::SetUp();
        setNowSource([] { return kNow; });
        signIn();
        // The desk for cashiers is among the screens under test, so the signed-in record is put in
        // cashier mode for all of them.
        editSignedIn([&](ResultModel& record) { record.isCashierMode = true; });
        backend->on("GET", kApi + "setting/GetAllSettings").reply(200, "[]");
    }
    // Undoes SetUp() from the other end: the screens go while the backend and the fixed clock are
    // still there, then the clock source is emptied so that kNow does not leak into the next test.
    void TearDown() override
    {
        root.reset();
        setNowSource({});
        BackendTest::TearDown();
    }

    // Returns a null string both when no message is up and when the current one is not a snack
    // bar, so a check that some text is absent also passes with no message at all.
    QString shownMessage()
    {
        auto* bar = qobject_cast<SnackBarMessage*>(root->navigator().messages().current());
        return bar ? bar->text() : QString();
    }

    // Declared before root, hence destroyed after it: the root is built on this object and must
    // not outlive it.
    SimulatedNetwork network;
    // At most one root lives at a time; the loops reset it before making the next.
    std::unique_ptr<RootView> root;
};

// Crosses 13 screens with 4 failures, each pair on a new root: a good read, a failing refresh,
// then a good one. Of the 52 pairs, 46 run: the sales history skips the two failures meant for own
// readers, and the four other lists without an amount skip the impossible one. A new screen joins
// by one more entry in the table.
TEST_F(FailedRefreshTest, AFailedRefreshKeepsWhatWasReadAndSaysWhy)
{
    // The table is built before any root exists, so the new orders case captures this variable by
    // reference and finds the current root through it at the time of the call.
    RootView* app = nullptr; // the root of the case under way, for the refreshes through the machine
    // The hostile replies stay valid JSON, so it is the value that has to be refused, not the
    // text: 1e308 is a finite double far beyond any 64-bit integer, -5 is a negative price or
    // count, and -9223372036854775808 is the lowest 64-bit integer, whose sign cannot be turned
    // within that type.
    const RefreshCase cases[] = {
        {"cashier desk", "GET", kCashierList,
         QByteArrayLiteral(R"([{"saleId":"P-1","saleReference":"R-1","date":"2026-12-16T09:07:00","totalAmount":1500,"isCashedIn":false}])"),
         QByteArrayLiteral(R"([{"saleId":"P-1","saleReference":"R-1","date":"2026-12-16T09:07:00","totalAmount":1e308,"isCashedIn":false}])"),
         [](RootView& root) { return new CashierScreen(root.owners()); },
         [](QWidget* w) { return as<CashierScreen>(w)->sales() && as<CashierScreen>(w)->sales()->size() == 1; },
         [](QWidget* w) { as<CashierScreen>(w)->_load(); }, "cashierNotice",
         [](QWidget* w) { return as<CashierScreen>(w)->sales()->size() == 1 && as<CashierScreen>(w)->listView()->isVisible(); }},
        {"sales history", "POST", QString::fromLatin1(kReportAddress),
         report(rec::Json::array({sale("S-1", "10000001", "2026-12-16T09:15:00", 1500),
                                  sale("S-2", "10000002", "2026-12-16T10:15:00", 2500)})),
         {},
         [](RootView& root) { return new AllSales(root.owners()); },
         [](QWidget* w) { return !as<AllSales>(w)->isLoading() && as<AllSales>(w)->sales().size() == 2; },
         [](QWidget* w) { as<AllSales>(w)->reloadData(); }, "allSalesNotice",
         [](QWidget* w) { return as<AllSales>(w)->sales().size() == 2 && as<AllSales>(w)->listView()->isVisible(); }, false},
        {"terminal users", "GET", kTpeList,
         QByteArrayLiteral(R"({"data":[{"id":"T-1","firstName":"Ama","role":"Caissier","isActive":true},)"
                           R"({"id":"T-2","firstName":"Kofi","role":"Admin","isActive":false}]})"),
         {},
         [](RootView& root) { return new TpeManagementScreen(root.owners()); },
         [](QWidget* w) { return !as<TpeManagementScreen>(w)->isLoading() && as<TpeManagementScreen>(w)->tpes().size() == 2; },
         [](QWidget* w) { unawaited(as<TpeManagementScreen>(w)->_loadTpes()); }, "tpeNotice",
         [](QWidget* w) { return as<TpeManagementScreen>(w)->tpes().size() == 2 && as<TpeManagementScreen>(w)->list()->isVisible(); }},
        // The order desk's tab follows the lists asked for by anyone: its 5 s poll's among them.
        {"new orders", "GET", kOrdersAddress, filled(kOrders, "4500"), filled(kOrders, "-5"),
         [](RootView& root) { return new OrdersTab(OrdersTabKind::all()[0], root.owners()); },
         [](QWidget* w) { return as<OrdersTab>(w)->shownState() == QStringLiteral("list"); },
         [&app](QWidget*) { blocOf(*app).add(NewOrdersEvent()); }, "newOrdersTabNotice",
         [](QWidget* w) { return shows(w, "newOrdersTabList", 1); }},
        {"ticket sales", "GET", kApi + QStringLiteral("BeneficiarySales/GetAllSalesByDescDate"),
         QByteArrayLiteral(R"([{"eventTicketSaleId":"V-1","eventName":"Concert","status":"Validé","code":"02","date":"2026-12-16T10:00:00"}])"),
         {},
         [](RootView& root) { return new TicketOrdersHistoryScreen(root.owners()); },
         [](QWidget* w) { return shows(w, "ticketSalesList", 1); },
         [](QWidget* w) { as<TicketOrdersHistoryScreen>(w)->_getOrders(); }, "ticketSalesNotice",
         [](QWidget* w) { return shows(w, "ticketSalesList", 1); }},
        {"events", "GET", kApi + QStringLiteral("BeneficiarySales/GetBeneficiaryEvents"), filled(kEvents, "0"), filled(kEvents, "-5"),
         [](RootView& root) { return new StatisticsScreen(root.owners()); },
         [](QWidget* w) { return shows(w, "statisticsEventList", 1); },
         [](QWidget* w) { as<StatisticsScreen>(w)->_getEvents(); }, "statisticsEventsNotice",
         [](QWidget* w) { return shows(w, "statisticsEventList", 1); }},
        {"customers", "GET", kApi + QStringLiteral("BeneficiaryCustomers/GetAllCustomerBeneficiary"),
         QByteArrayLiteral(R"([{"customerId":"C-1","firstname":"Ama","name":"Mensah","tel1":"90000001",)"
                           R"("loyaltyCardAssignment":[{"balance":1500}]}])"),
         QByteArrayLiteral(R"([{"customerId":"C-1","firstname":"Ama","name":"Mensah","tel1":"90000001",)"
                           R"("loyaltyCardAssignment":[{"balance":1e308}]}])"),
         [](RootView& root) { return new CustomersManagementScreen(root.owners()); },
         [](QWidget* w) { return shows(w, "customersList", 1); },
         [](QWidget* w) { as<CustomersManagementScreen>(w)->requestCustomers(); }, "customersNotice",
         [](QWidget* w) { return shows(w, "customersList", 1); }},
        {"payouts", "GET", kApi + QStringLiteral("BeneficiarySales/GetBeneficiaryReversalePedding"),
         QByteArrayLiteral(R"([{"beneficiaryReversalId":"R-1","reversalAmount":5000,"reversalstatus":"En attente"}])"),
         QByteArrayLiteral(R"([{"beneficiaryReversalId":"R-1","reversalAmount":1e308,"reversalstatus":"En attente"}])"),
         [](RootView& root) { return new PendingReversalsTab(blocOf(root), root.owners().connectivity); },
         [](QWidget* w) { return shows(w, "reversalsList", 1); },
         [](QWidget* w) { as<ReversalsTab>(w)->_getReversals(); }, "reversalsNotice",
         [](QWidget* w) { return shows(w, "reversalsList", 1); }},
        {"catalogue products", "GET", kApi + QStringLiteral("Products/GetAllProducts"), filled(kProducts, "1500"), filled(kProducts, "-5"),
         [](RootView& root) { return new ProductsManagementScreen(root.owners()); },
         [](QWidget* w) { return !as<ProductsManagementScreen>(w)->isLoading() && as<ProductsManagementScreen>(w)->products().size() == 1; },
         [](QWidget* w) { as<ProductsManagementScreen>(w)->_getAllProducts(); }, "productsNotice",
         [](QWidget* w) {
             // Both halves are needed: the product still held in the screen's data, and the grid
             // on screen, since a kept list behind another view would not help the merchant.
             return as<ProductsManagementScreen>(w)->products().size() == 1 && as<ProductsManagementScreen>(w)->grid()->isVisible();
         }},
        {"catalogue packages", "GET", kApi + QStringLiteral("Packages/GetAllPackages"),
         QByteArrayLiteral(R"([{"code":"K-1","label":"Menu","productCount":2}])"),
         QByteArrayLiteral(R"([{"code":"K-1","label":"Menu","productCount":-5}])"),
         [](RootView& root) { return new PackagesManagementScreen(root.owners()); },
         [](QWidget* w) { return shows(w, "packagesGrid", 1); },
         [](QWidget* w) { as<PackagesManagementScreen>(w)->_getAllPackages(); }, "packagesNotice",
         [](QWidget* w) { return shows(w, "packagesGrid", 1); }},
        {"catalogue service packages", "GET", kApi + QStringLiteral("ServicePackages/GetAllServicePackages"),
         QByteArrayLiteral(R"([{"servicePackageId":"S-1","reference":"SP-1","label":"Soins","serviceCount":3}])"),
         {},
         [](RootView& root) { return new ServicePackagesManagementScreen(root.owners()); },
         [](QWidget* w) { return shows(w, "servicePackagesGrid", 1); },
         [](QWidget* w) { unawaited(as<ServicePackagesManagementScreen>(w)->_getAllServicePackages()); }, "servicePackagesNotice",
         [](QWidget* w) { return shows(w, "servicePackagesGrid", 1); }},
        {"units", "GET", kApi + QStringLiteral("BeneficiaryUnit"), QByteArrayLiteral(R"([{"id":"U-1","code":"KG","value":"Kilogramme"}])"),
         {},
         [](RootView& root) { return new UnitsManagementScreen(root.owners()); },
         [](QWidget* w) { return shows(w, "unitsList", 1); },
         [](QWidget* w) { as<UnitsManagementScreen>(w)->_loadUnits(); }, "unitsNotice",
         [](QWidget* w) { return shows(w, "unitsList", 1); }},
        {"finance operations", "GET", kApi + QStringLiteral("BeneficiaryFinance/GetFinances"),
         QByteArrayLiteral(R"([{"beneficiaryFinanceId":"F-1","date":"2026-12-16T09:00:00","amount":1500,"type":"Recette"}])"),
         QByteArrayLiteral(R"([{"beneficiaryFinanceId":"F-1","date":"2026-12-16T09:00:00","amount":-9223372036854775808,"type":"Recette"}])"),
         [](RootView& root) { return new FinanceHistoryTab(root.owners()); },
         [](QWidget* w) { return !as<FinanceHistoryTab>(w)->isLoading() && shows(w, "financeList", 1); },
         [](QWidget* w) { unawaited(as<FinanceHistoryTab>(w)->_loadData()); }, "financeNotice",
         [](QWidget* w) { return shows(w, "financeList", 1); }},
    };
    // Shared by three of the four failures. An object without the list and an impossible amount
    // come with status 200, yet the merchant is told the same as for an error status.
    const QString refused = QStringLiteral("Non actualisé : le serveur a répondu par une erreur.");
    // The order has no effect, as each failure starts from a new root and a good read.
    const Failure failures[] = {
        {"silent", [](Route& route, const RefreshCase&) { route.hang(); }, QStringLiteral("Non actualisé : le serveur ne répond pas.")},
        {"an error 500", [](Route& route, const RefreshCase&) { route.reply(500, "<html>Internal error</html>", "text/html"); }, refused},
        {"an object without the list", [](Route& route, const RefreshCase&) { route.reply(200, "{}"); }, refused, true},
        {"an amount that cannot be one", [](Route& route, const RefreshCase& c) { route.reply(200, c.hostileReply); }, refused, true, true},
    };
    // Set before the first request goes out. Without it, each silent run would last as long as the
    // normal limit.
    HttpTransport::defaultTimeLimit = 400ms; // a silent backend is given up on after this
    // A limit kept apart from the transport's default, so it has to be shortened on its own.
    saleReplyTimeLimit = 400ms;
    // The finance tab's totals keep answering well throughout, so only the operations list decides
    // what its notice says. The figures agree with the single receipt of 1500 in that list.
    backend->onAnyQuery("GET", kApi + QStringLiteral("BeneficiaryFinance/GetSummary"))
        .reply(200, R"({"totalRecettes":1500,"totalDepenses":0,"balance":1500})");
    for (const RefreshCase& c : cases) {
        for (const Failure& failure : failures) {
            // The units list, for instance, runs the first three failures and is skipped for the
            // fourth, as it has no hostile reply; the sales history stops after the first two.
            if ((failure.onlyOwnReaders && !c.ownReader) || (failure.needsHostileReply && c.hostileReply.isEmpty()))
                continue;
            SCOPED_TRACE(std::string(c.name) + ", " + failure.name);
            root = makeAppRoot(network);
            app = root.get();
            // Armed before the screen is made, because its first read may start as soon as it is
            // built or shown.
            backend->on(c.method, c.address).reply(200, c.goodReply);
            QWidget* screen = c.make(*root);
            // The screen has to be on the navigator for the checks below: isVisible() is false for
            // a widget that was never shown.
            root->navigator().pushAndRemoveAll(screen);
            ASSERT_TRUE(waitUntil([&] { return c.loaded(screen); }));
            // The label must exist, hidden, from the first good read on. The same pointer is
            // followed to the end of the run, so a screen that made a new label for each failure
            // would break this.
            auto* notice = screen->findChild<QLabel*>(QString::fromLatin1(c.notice));
            ASSERT_NE(notice, nullptr);
            EXPECT_FALSE(notice->isVisible()) << "a fresh read says nothing";

            // Registering the same method and address again re-arms the route, so the next request
            // meets the failure while the screen still holds the good read.
            failure.arm(backend->on(c.method, c.address), c);
            // Counted before the refresh is asked for, so a request that leaves at once is still
            // seen as a new one.
            const size_t asked = backend->requests().size();
            c.refresh(screen);
            // Once the backend has the request, the read is under way. In the silent case it stays
            // so for up to 400 ms, which is when a screen might swap its list for a loader.
            ASSERT_TRUE(waitUntil([&] { return backend->requests().size() > asked; }));
            if (c.ownReader) { // (the sales history's own way is another's)
                EXPECT_TRUE(c.keepsWhatItRead(screen)) << "a read under way never hides what was read";
            }
            ASSERT_TRUE(waitUntil([&] { return notice->isVisible(); }));
            // Polled instead of read once, as the notice and the list need not settle at the same
            // moment.
            EXPECT_TRUE(waitUntil([&] { return c.keepsWhatItRead(screen); })) << "what was read stays shown";
            EXPECT_TRUE(notice->text().startsWith(failure.says)) << notice->text().toStdString();

            // The good reply has to be back before the refresh, otherwise this read would meet the
            // failure again.
            backend->on(c.method, c.address).reply(200, c.goodReply);
            c.refresh(screen);
            // Shows that the notice belongs to the last read only: one success takes it away.
            ASSERT_TRUE(waitUntil([&] { return !notice->isVisible(); })) << "a good read again is fresh";
            // The root goes before the next one is made, so two sets of screens never ask the same
            // backend. Until the next turn sets it again, app points to a destroyed root and must
            // not be used.
            root.reset();
        }
    }
}

// What a failed read says when there was nothing to keep: never that there is nothing.
TEST_F(FailedRefreshTest, AnEmptyListIsNeverToldEmptyWhenItCouldNotBeRead)
{
    HttpTransport::defaultTimeLimit = 400ms;
    root = makeAppRoot(network);
    // An empty list read well is the starting point; only then does the change of wording further
    // down mean anything.
    backend->on("GET", kCashierList).reply(200, "[]");
    auto* desk = new CashierScreen(root->owners());
    root->navigator().pushAndRemoveAll(desk);
    auto* empty = desk->findChild<QLabel*>(QStringLiteral("cashierEmpty"));
    // sales() is tested first: it has a value once the read has ended, even with no rows, which
    // tells an empty desk from one still loading.
    ASSERT_TRUE(waitUntil([&] { return desk->sales() && empty->isVisible(); }));
    EXPECT_EQ(empty->text(), QStringLiteral("Aucune vente à encaisser."));
    // From here the desk gets no reply, so the notice appears only after the 400 ms limit set
    // above.
    backend->on("GET", kCashierList).hang();
    desk->_load();
    ASSERT_TRUE(waitUntil([&] { return desk->findChild<QLabel*>(QStringLiteral("cashierNotice"))->isVisible(); }));
    // The same label changes its words although the list kept is still the empty one: zero rows
    // from an earlier read do not prove that there is nothing now.
    EXPECT_EQ(empty->text(), QStringLiteral("Les ventes à encaisser n'ont pas pu être lues."));

    // The sales report answered with an error is no offline mode, and a period that could not be
    // read is not told as one without sales (no copy of the day is kept here).
    QCoro::waitFor(LocalCacheStore::instance().write(StorageKeys::todaySalesCacheDateV2, QStringLiteral("2026-12-15")));
    // The cached day is the 15th while the clock says the 16th, so the erring report leaves the
    // screen no sales of the day to fall back on.
    backend->on("POST", QString::fromLatin1(kReportAddress)).reply(500, "<html>Internal error</html>", "text/html");
    auto* history = new AllSales(appOwners());
    root->navigator().pushAndRemoveAll(history);
    auto* notice = history->findChild<QLabel*>(QStringLiteral("allSalesNotice"));
    // Both conditions are needed: isLoading() alone could be false before the read has begun, and
    // the notice shows that it ended in failure.
    ASSERT_TRUE(waitUntil([&] { return !history->isLoading() && notice->isVisible(); }));
    EXPECT_EQ(notice->text(), QStringLiteral("Non actualisé : le serveur a répondu par une erreur."));
    EXPECT_EQ(history->findChild<QLabel*>(QStringLiteral("allSalesEmpty"))->text(), QStringLiteral("Les ventes n'ont pas pu être lues."));
    EXPECT_FALSE(shownMessage().startsWith(QStringLiteral("Mode hors ligne")));
}

// With nothing read yet, the error view says why (the server does not answer, or answered with an
// error) and its retry reads again; the loader shows only until then.
TEST_F(FailedRefreshTest, WithNothingReadTheErrorViewSaysWhy)
{
    // Shortened for the silent case, which otherwise would reach the error view only after the
    // normal limit.
    HttpTransport::defaultTimeLimit = 400ms;
    // Here the error status comes with a body that is valid JSON, so the status alone has to make
    // the read fail. The messages are compared whole, not as prefixes.
    const struct {
        const char* name;
        std::function<void(Route&)> arm;
        QString says;
    } failures[] = {
        {"silent", [](Route& route) { route.hang(); }, QStringLiteral("Le serveur ne répond pas. Veuillez réessayer s'il vous plaît.")},
        {"an error 500", [](Route& route) { route.reply(500, "{}"); },
         QStringLiteral("Le serveur a répondu par une erreur. Veuillez réessayer s'il vous plaît.")},
    };
    for (const auto& failure : failures) {
        SCOPED_TRACE(failure.name);
        root = makeAppRoot(network);
        failure.arm(backend->on("GET", kOrdersAddress));
        // Both routes are armed alike because the orders tab and the products screen are tried one
        // after the other on the same root.
        failure.arm(backend->on("GET", kApi + QStringLiteral("Products/GetAllProducts")));
        auto* tab = new OrdersTab(OrdersTabKind::all()[0], root->owners());
        root->navigator().pushAndRemoveAll(tab);
        // Read straight after the push, before waitUntil() gives the failing reply time to be
        // handled.
        EXPECT_EQ(tab->shownState(), QStringLiteral("loading"));
        ASSERT_TRUE(waitUntil([&] { return tab->shownState() == QStringLiteral("error"); }));
        EXPECT_EQ(tab->findChild<CustomErrorWidget*>()->message(), failure.says);

        auto* products = new ProductsManagementScreen(root->owners());
        root->navigator().pushAndRemoveAll(products);
        // Looked up before the failure has arrived, so the products screen must own its error view
        // from the start and only show it later.
        auto* error = products->findChild<CustomErrorWidget*>();
        ASSERT_TRUE(waitUntil([&] { return error->isVisible(); }));
        EXPECT_EQ(error->message(), failure.says);
        // Re-armed before the retry, so a product can appear only if retry() really sends a new
        // request.
        backend->on("GET", kApi + QStringLiteral("Products/GetAllProducts")).reply(200, filled(kProducts, "1500"));
        error->retry();
        ASSERT_TRUE(waitUntil([&] { return products->products().size() == 1 && products->grid()->isVisible(); }));
        root.reset();
    }
}
