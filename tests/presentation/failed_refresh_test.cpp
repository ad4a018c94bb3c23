// A refresh that fails keeps what the screen knew and says it is not up to date: the cashier desk,
// the sales history and the terminal users, each against the test backend made silent (no reply
// within the time limit) or erring (an error status) after a first good read.

#include "app/data/local_cache_store.h"
#include "app/data/requests/http_transport.h"
#include "app/data/storage_keys.h"
#include "app/main/root_registry.h"
#include "app/presentation/components/snack_bar.h"
#include "app/presentation/navigation/message_host.h"
#include "app/presentation/navigation/navigator.h"
#include "app/presentation/screens/cashier/cashier_screen.h"
#include "app/presentation/screens/catalogue/tpe_management_screen.h"
#include "app/presentation/screens/history/all_sales.h"
#include "app/utils/globals.h"
#include "app/utils/now_source.h"
#include "app/utils/unawaited.h"
#include "support/app_root.h"
#include "support/backend_fixture.h"
#include "support/sale_history_samples.h"
#include "support/wait_until.h"

#include <QLabel>
#include <QListView>
#include <QTemporaryDir>

#include <functional>

using namespace std::chrono_literals;
using namespace SaleSamples;

namespace {

const QString kApi = QStringLiteral("https://tg.merchant-backend.test/api/");
const QString kCashierList = kApi + "BeneficiaireTransaction/GetSalesForCashier?onlyPending=true&take=100";
const QString kTpeList = kApi + QStringLiteral("TpeAccountApi/GetAllTpe");
const QDateTime kNow(QDate(2026, 12, 16), QTime(15, 30));

// One screen under test: what its route answers when it reads well, how it is made and when it
// has read, how it is asked to refresh, and whether it still shows what it read.
struct RefreshCase {
    const char* name;
    QByteArray method;
    QString address;
    QByteArray goodReply;
    std::function<QWidget*()> make;
    std::function<bool(QWidget*)> loaded;
    std::function<void(QWidget*)> refresh;
    const char* notice; // the object name of the screen's "not refreshed" line
    std::function<bool(QWidget*)> keepsWhatItRead;
};

// The two ways the refresh fails.
struct Failure {
    const char* name;
    std::function<void(Route&)> arm;
};

template <typename Screen>
Screen* as(QWidget* widget)
{
    return qobject_cast<Screen*>(widget);
}

} // namespace

class FailedRefreshTest : public BackendTest {
protected:
    static void SetUpTestSuite()
    {
        static QTemporaryDir folder; // the offline queue file of this run
        qputenv("LOCALAPPDATA", folder.path().toUtf8());
    }
    void SetUp() override
    {
        BackendTest::SetUp();
        setNowSource([] { return kNow; });
        signIn();
        currentAuth->isCashierMode = true;
        backend->on("GET", kApi + "setting/GetAllSettings").reply(200, "[]");
    }
    void TearDown() override
    {
        root.reset();
        setNowSource({});
        BackendTest::TearDown();
    }

    QString shownMessage()
    {
        auto* bar = qobject_cast<SnackBarMessage*>(root->navigator().messages().current());
        return bar ? bar->text() : QString();
    }

    SimulatedNetwork network;
    std::unique_ptr<MyApp> root;
};

TEST_F(FailedRefreshTest, AFailedRefreshKeepsWhatWasReadAndSaysSo)
{
    const RefreshCase cases[] = {
        {"cashier desk", "GET", kCashierList,
         QByteArrayLiteral(R"([{"saleId":"P-1","saleReference":"R-1","date":"2026-12-16T09:07:00","totalAmount":1500,"isCashedIn":false}])"),
         [] { return new CashierScreen; },
         [](QWidget* w) { return as<CashierScreen>(w)->sales() && as<CashierScreen>(w)->sales()->size() == 1; },
         [](QWidget* w) { as<CashierScreen>(w)->_load(); }, "cashierNotice",
         [](QWidget* w) { return as<CashierScreen>(w)->sales()->size() == 1 && as<CashierScreen>(w)->listView()->isVisible(); }},
        {"sales history", "POST", QString::fromLatin1(kReportAddress),
         report(rec::Json::array({sale("S-1", "10000001", "2026-12-16T09:15:00", 1500),
                                  sale("S-2", "10000002", "2026-12-16T10:15:00", 2500)})),
         [] { return new AllSales; },
         [](QWidget* w) { return !as<AllSales>(w)->isLoading() && as<AllSales>(w)->sales().size() == 2; },
         [](QWidget* w) { as<AllSales>(w)->reloadData(); }, "allSalesNotice",
         [](QWidget* w) { return as<AllSales>(w)->sales().size() == 2 && as<AllSales>(w)->listView()->isVisible(); }},
        {"terminal users", "GET", kTpeList,
         QByteArrayLiteral(R"({"data":[{"id":"T-1","firstName":"Ama","role":"Caissier","isActive":true},)"
                           R"({"id":"T-2","firstName":"Kofi","role":"Admin","isActive":false}]})"),
         [] { return new TpeManagementScreen; },
         [](QWidget* w) { return !as<TpeManagementScreen>(w)->isLoading() && as<TpeManagementScreen>(w)->tpes().size() == 2; },
         [](QWidget* w) { unawaited(as<TpeManagementScreen>(w)->_loadTpes()); }, "tpeNotice",
         [](QWidget* w) { return as<TpeManagementScreen>(w)->tpes().size() == 2 && as<TpeManagementScreen>(w)->list()->isVisible(); }},
    };
    const Failure failures[] = {
        {"silent", [](Route& route) { route.hang(); }},
        {"an error 500", [](Route& route) { route.reply(500, "<html>Internal error</html>", "text/html"); }},
    };
    HttpTransport::defaultTimeLimit = 400ms; // a silent backend is given up on after this
    for (const RefreshCase& c : cases) {
        for (const Failure& failure : failures) {
            SCOPED_TRACE(std::string(c.name) + ", " + failure.name);
            root = makeAppRoot(network);
            backend->on(c.method, c.address).reply(200, c.goodReply);
            QWidget* screen = c.make();
            root->navigator().pushAndRemoveAll(screen);
            ASSERT_TRUE(waitUntil([&] { return c.loaded(screen); }));
            auto* notice = screen->findChild<QLabel*>(QString::fromLatin1(c.notice));
            ASSERT_NE(notice, nullptr);
            EXPECT_FALSE(notice->isVisible()) << "a fresh read says nothing";

            failure.arm(backend->on(c.method, c.address));
            c.refresh(screen);
            ASSERT_TRUE(waitUntil([&] { return notice->isVisible(); }));
            EXPECT_TRUE(waitUntil([&] { return c.keepsWhatItRead(screen); })) << "what was read stays shown";
            EXPECT_TRUE(notice->text().startsWith(QStringLiteral("Non actualisé"))) << notice->text().toStdString();

            backend->on(c.method, c.address).reply(200, c.goodReply);
            c.refresh(screen);
            ASSERT_TRUE(waitUntil([&] { return !notice->isVisible(); })) << "a good read again is fresh";
            root.reset();
        }
    }
}

// What a failed read says when there was nothing to keep: never that there is nothing.
TEST_F(FailedRefreshTest, AnEmptyListIsNeverToldEmptyWhenItCouldNotBeRead)
{
    HttpTransport::defaultTimeLimit = 400ms;
    root = makeAppRoot(network);
    backend->on("GET", kCashierList).reply(200, "[]");
    auto* desk = new CashierScreen;
    root->navigator().pushAndRemoveAll(desk);
    auto* empty = desk->findChild<QLabel*>(QStringLiteral("cashierEmpty"));
    ASSERT_TRUE(waitUntil([&] { return desk->sales() && empty->isVisible(); }));
    EXPECT_EQ(empty->text(), QStringLiteral("Aucune vente à encaisser."));
    backend->on("GET", kCashierList).hang();
    desk->_load();
    ASSERT_TRUE(waitUntil([&] { return desk->findChild<QLabel*>(QStringLiteral("cashierNotice"))->isVisible(); }));
    EXPECT_EQ(empty->text(), QStringLiteral("Les ventes à encaisser n'ont pas pu être lues."));

    // The sales report answered with an error is no offline mode, and a period that could not be
    // read is not told as one without sales (no copy of the day is kept here).
    QCoro::waitFor(LocalCacheStore::instance().write(StorageKeys::todaySalesCacheDateV2, QStringLiteral("2026-12-15")));
    backend->on("POST", QString::fromLatin1(kReportAddress)).reply(500, "<html>Internal error</html>", "text/html");
    auto* history = new AllSales;
    root->navigator().pushAndRemoveAll(history);
    auto* notice = history->findChild<QLabel*>(QStringLiteral("allSalesNotice"));
    ASSERT_TRUE(waitUntil([&] { return !history->isLoading() && notice->isVisible(); }));
    EXPECT_EQ(notice->text(), QStringLiteral("Non actualisé : le serveur a répondu par une erreur."));
    EXPECT_EQ(history->findChild<QLabel*>(QStringLiteral("allSalesEmpty"))->text(), QStringLiteral("Les ventes n'ont pas pu être lues."));
    EXPECT_FALSE(shownMessage().startsWith(QStringLiteral("Mode hors ligne")));
}
