#include "app/presentation/screens/history/sale_history_screen.h"

#include "app/data/local_cache_store.h"
#include "app/data/local_storage.h"
#include "app/data/offline_sale_upload_guard.h"
#include "app/data/offline_sales_queue_repository.h"
#include "app/data/requests/http_transport.h"
#include "app/data/sqlite/sqlite_database.h"
#include "app/data/storage_keys.h"
#include "app/main/root_registry.h"
#include "app/presentation/components/snack_bar.h"
#include "app/presentation/navigation/message_host.h"
#include "app/presentation/navigation/navigator.h"
#include "app/presentation/navigation/screen_routes.h"
#include "app/presentation/screens/history/all_sales.h"
#include "app/presentation/screens/history/history_tabs.h"
#include "app/presentation/screens/history/offline_sale_retry.h"
#include "app/services/offline_sales_uploader.h"
#include "app/presentation/screens/history/sale_date_picker.h"
#include "app/presentation/screens/history/sale_list_model.h"
#include "app/presentation/screens/history/sale_row_delegate.h"
#include "app/presentation/screens/shell/main_screen.h"
#include "app/presentation/screens/sale_details/sale_details_route.h"
#include "app/presentation/state/connectivity_cubit.h"
#include "app/presentation/state/pos_offline_cash_sale_cubit.h"
#include "app/utils/globals.h"
#include "app/utils/now_source.h"
#include "app/data/models/pos/sale_display_status.h"
#include "app/utils/unawaited.h"
#include "support/app_root.h"
#include "support/backend_fixture.h"
#include "support/sale_history_samples.h"
#include "support/wait_until.h"
#include "app/data/signed_in_session.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

using namespace SaleSamples;
using namespace std::chrono_literals;

namespace {

// Answered with an empty list in SetUp, so that the application's settings stay at what it uses
// without any.
const QString kSettingsAddress = QStringLiteral("https://tg.merchant-backend.test/api/setting/GetAllSettings");
// A Wednesday afternoon.
const QDateTime kNow(QDate(2026, 12, 16), QTime(15, 30));
// Messages are written out in full because the tests compare them, character for character, with
// the text of the snack bar on screen.
const QString kOfflineMessage = QStringLiteral("Mode hors ligne: affichage des ventes du jour en cache local.");
const QString kErrorMessage = QStringLiteral("Une erreur est survenue. Veuillez réessayer plus tard.");
const QString kNoAnswerMessage = QStringLiteral("Le serveur ne répond pas : les ventes n'ont pas pu être lues. Réessayez plus tard.");

// `fields` is raw JSON text spliced in before the closing brace, without a leading comma or braces
// of its own: `"canCashIn":true` ends the object with `"lastName":"Koffi","canCashIn":true}`. Left
// empty, it gives a seller without extra rights.
ResultModel session(const QString& fields = {})
{
    const QString text = QStringLiteral(R"({"isSuccess":true,"token":"tok-SECRET-history","beneficiaryId":"B-7",)"
                                        R"("beneficiaryName":"Boutique Awa","firstName":"awa","lastName":"Koffi")")
                       + (fields.isEmpty() ? QString() : QStringLiteral(",") + fields) + QStringLiteral("}");
    return ResultModel::fromJson(text);
}

// Sent oldest first while the list shows newest first, so an unsorted list is noticed. The amounts
// make 1500 + 2000 + 800 = 4300, of which S-2, cancelled by its code "02", takes 2000 and leaves
// 2300 validated. S-3 alone carries a paid amount, so the list fetches details ahead for S-1 and
// S-2 but not for S-3.
rec::Json todaysSales()
{
    return rec::Json::array({sale("S-1", "10000001", "2026-12-16T09:15:00", 1500),
                             sale("S-2", "10000002", "2026-12-16T11:40:00", 2000, "02"),
                             sale("S-3", "10000003", "2026-12-16T14:05:00", 800, "01", 800)});
}

// Searches the whole subtree by object name, and gives null when no widget of type T bears it. The
// object names are thus part of what the screen must keep for these tests.
template <typename T>
T* child(QWidget* parent, const char* name)
{
    return parent->findChild<T*>(QString::fromLatin1(name));
}

} // namespace

// Holds what the tests have in common: the backend's default answers, the widget tree in `root`,
// and helpers to reach the history, read its rows and count the requests it caused.
class SaleHistoryScreenTest : public BackendTest {
protected:
    static void SetUpTestSuite()
    {
        // The process's offline queue file goes to a folder of this run.
        static QTemporaryDir folder;
        // The folder is static because QTemporaryDir deletes its directory when destroyed: as a
        // plain local it would be gone on return, with the variable still naming it. Set once for
        // the suite, before the first SetUp touches the queue.
        qputenv("LOCALAPPDATA", folder.path().toUtf8());
    }

    // The base class runs first, since the lines below arm routes on its backend. A test that
    // needs another answer arms the same address again, before or after the screen opens.
    void SetUp() override
    {
        BackendTest::SetUp();
        // With the clock stopped, "today" is the 16th in each test, which is the day the sample
        // sales and the day's copy carry.
        setNowSource([] { return kNow; });
        SignedInSession::instance().replace(session());
        backend->on("GET", kSettingsAddress).reply(200, "[]");
        backend->on("POST", kReportAddress).reply(200, report(todaysSales()));
        OfflineSalesQueueRepository& queue = OfflineSalesQueueRepository::instance();
        // The repository is one object for the whole process, so sales queued by an earlier test
        // would still be there and show up as extra rows.
        for (const rec::Json& row : QCoro::waitFor(queue.getAll()))
            QCoro::waitFor(queue.removeById(row["__queueId"].get<qint64>()));
        // The limit is a global that the retry test shortens; it is noted here and put back in
        // TearDown.
        m_timeLimit = saleReplyTimeLimit;
    }
    // Undoes the process-wide settings so that the next test starts from the same state, whether
    // or not this one ran to its end.
    void TearDown() override
    {
        // The widgets go first, while the clock and the hooks they may still call are those of the
        // test.
        root.reset();
        setNowSource({});
        // A test's picker may hold references to that test's local variables, which no longer
        // exist by now.
        SaleDatePicker::picker() = {};
        // The factory set by `listOpeningPlainPages` captures this fixture, so it must be gone
        // before the fixture is.
        SaleDetailsRoute::factory() = SaleDetailsRoute::Factory();
        saleReplyTimeLimit = m_timeLimit;
        BackendTest::TearDown();
    }

    // The history's list at full size, S-2's details never answering, with each sale's details
    // page a plain widget (the last one in `page`), the sales opened kept in `opened`.
    AllSales* listOpeningPlainPages()
    {
        // S-2 has no paid amount in the list, so its details are asked for ahead; left hanging,
        // that fetch stays in flight and its answer cannot alter a later check.
        backend->on("GET", QString::fromLatin1(kSaleByIdAddress) + QStringLiteral("/S-2")).hang();
        // Called at each opening of a sale. It records the sale as the list hands it over, which
        // lets the tests see whether the row's data or the prefetched copy was passed.
        SaleDetailsRoute::factory() = [this](const AppOwners&, const SaleHistoryModel& sale) {
            opened.push_back(sale);
            page = new QWidget;
            return page.data();
        };
        // The root is made here so that it can be sized before the history opens; `openHistory`
        // keeps a root that exists already.
        makeRoot();
        root->resize(1920, 1080);
        return loadedList(openHistory());
    }
    // One entry per details page opened, oldest first, so its size also tells that a new page has
    // come up.
    std::vector<SaleHistoryModel> opened;
    // Turns null by itself when the widget is destroyed, so waiting for `page` to be set also
    // covers the moment between one page and the next.
    QPointer<QWidget> page;

    // The root, then the main screen of the point of sale on its history tab.
    void makeRoot()
    {
        // Emptied first on purpose: a bare assignment would build the new tree while the old one
        // still lives, and the two would run side by side for a moment.
        root.reset();
        root = makeAppRoot(network);
    }
    // storeSales, when given, queues the test's offline sales. It runs once the selling tab's
    // start-up pass of the background uploader is over, so that only the test sends them.
    SaleHistoryScreen* openHistory(const std::function<void()>& storeSales = {})
    {
        // A test that needs the root earlier, to size it or to reach its registry, makes it itself
        // and finds it kept here.
        if (!root)
            makeRoot();
        // The same uploader the application uses, obtained with the root's own queue and
        // connectivity, so its signal tells of the pass that the selling tab starts.
        OfflineSalesUploader& uploader = OfflineSalesUploader::shared(queue(), root->registry().get<ConnectivityCubit>());
        bool uploadPassOver = false;
        // Connected before the main screen is made, otherwise a quick pass could end unseen and
        // the wait below would run out. The flag is only ever raised: a later pass that starts
        // does not lower it.
        const QMetaObject::Connection passes = QObject::connect(&uploader, &OfflineSalesUploader::uploadingChanged,
                                                                [&](bool uploading) { uploadPassOver |= !uploading; });
        auto* main = new MainScreen(appOwners(), BeneficiaryType::pos);
        root->navigator().pushAndRemoveAll(main);
        // The wait comes before anything is clicked or selected, so the start-up check of the
        // version is over when a test begins its own steps.
        EXPECT_TRUE(waitUntil([&] { return main->versionChecked(); }));
        if (storeSales) {
            // The pass looks at the queue and the connectivity first; on a busy machine that
            // alone can take most of the usual bound.
            EXPECT_TRUE(waitUntil([&] { return uploadPassOver; }, 60000));
            storeSales();
        }
        // The slot writes to a local variable of this function, so it must be cut off before the
        // function returns.
        QObject::disconnect(passes);
        // The tab is found by its screen and not by a fixed position, so the tests do not depend
        // on the order of the main tabs.
        int index = -1;
        for (int i = 0; i < int(main->tabs().size()); ++i) {
            if (main->tabs()[size_t(i)].screen == TabScreen::saleHistory)
                index = i;
        }
        main->selectTab(index);
        auto* history = qobject_cast<SaleHistoryScreen*>(main->currentTab());
        // EXPECT and not ASSERT, because ASSERT returns without a value and cannot be used in a
        // function that returns one.
        EXPECT_NE(history, nullptr);
        return history;
    }
    // The all-sales list once its load is over.
    AllSales* loadedList(SaleHistoryScreen* history)
    {
        // The list is asked for anew on each poll and checked for null, because it is made when
        // its tab shows and replaced when the tab is left and shown again. If the wait runs out,
        // the failure is recorded and whatever list there is gets returned.
        EXPECT_TRUE(waitUntil([&] { return history->allSales() && !history->allSales()->isLoading(); }));
        return history->allSales();
    }
    // Reads through `root`, so a root must exist: within `openHistory`'s callback it does.
    PosOfflineCashSaleCubit& queue() { return root->registry().get<PosOfflineCashSaleCubit>(); }
    // Waits for the queue to have taken the sale, so it is there when the history is opened right
    // after.
    void enqueue(const rec::Json& sale) { QCoro::waitFor(queue().addToList(sale, true)); }

    // Matches by prefix and keeps the backend's order. A base address thus gathers the requests
    // made under it (the lookups of several sales, say), while an address ending in an id counts
    // that sale's requests as long as no longer id begins the same way.
    std::vector<RecordedRequest> requestsTo(const QString& address) const
    {
        std::vector<RecordedRequest> found;
        for (const RecordedRequest& request : backend->requests())
            if (request.address.startsWith(address))
                found.push_back(request);
        return found;
    }
    // Number of times the list of sales was asked for. A rise by one is the tests' sign that a
    // reload has really reached the backend.
    int reportCount() const { return int(requestsTo(QString::fromLatin1(kReportAddress)).size()); }
    // Empty both when no message is up and when the current one is not a snack bar message, so an
    // empty result means "no text shown" and no more.
    QString shownMessage()
    {
        auto* bar = qobject_cast<SnackBarMessage*>(root->navigator().messages().current());
        return bar ? bar->text() : QString();
    }
    // The sales as the day's copy of the day of the tests, written earlier that day.
    static void keepAsTheDaysCopy(const rec::Json& sales)
    {
        QCoro::waitFor(LocalStorage(StorageKeys::todaySalesCacheV2).setData(rec::dump(sales)));
        QCoro::waitFor(LocalStorage(StorageKeys::todaySalesCacheDateV2).setData(QStringLiteral("2026-12-16")));
    }
    // The raw JSON text as stored, so a test can search it for something that must not be kept as
    // well as parse it.
    static QString daysCopy()
    {
        return QCoro::waitFor(LocalCacheStore::instance().read(StorageKeys::todaySalesCacheV2)).toString();
    }
    // The sale ids in the order of the rows, since `sales()` and the model's rows share the same
    // index.
    static QStringList ids(const AllSales* list)
    {
        QStringList out;
        for (const SaleHistoryModel& sale : list->sales())
            out << sale.saleId;
        return out;
    }
    // The position comes from the row's rectangle in the viewport, which is also the widget that
    // receives the click. The row must therefore be scrolled into view. The retry button is
    // painted by the delegate and is no widget of its own, so its place is asked of the delegate.
    void click(AllSales* list, int row, bool onRetry = false)
    {
        QListView* view = list->listView();
        const QRect rect = view->visualRect(list->model()->index(row));
        const QPoint at = onRetry ? SaleRowDelegate::retryButtonRect(rect).center() : rect.topLeft() + QPoint(90, 20);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
    }

    // Declared before `root`, which is built over it: members are destroyed in reverse order, so
    // the tree would go first even if TearDown had not released it.
    SimulatedNetwork network;
    std::unique_ptr<RootView> root;
    // The value of `saleReplyTimeLimit` found in SetUp.
    std::chrono::milliseconds m_timeLimit{};
};

// Follows a plain load from the request to the rows, the totals and the copy kept for the day.
TEST_F(SaleHistoryScreenTest, TodaysSalesAreListedSummedAndKeptForTheDay)
{
    // What the cache file holds for the day at the moment the list shows: not yet this list, the
    // list does not wait for its copy to be written.
    LocalCacheStore& caches = LocalCacheStore::instance();
    QCoro::waitFor(caches.read(StorageKeys::todaySalesCacheV2)); // the file is made
    // A second, read-only connection sees what has been committed to the file, whatever the cache
    // store may hold in memory.
    SqliteDatabase observer = SqliteDatabase::open(caches.databasePath(), SqliteDatabase::Mode::ReadOnly);
    const auto dayCopyOnDisk = [&] {
        // With no row for that name, `step` gives false and the result is an empty array, not an
        // error.
        SqliteStatement select = observer.prepare("SELECT content FROM local_caches WHERE name = ?1");
        return select.bind(1, QByteArray(StorageKeys::todaySalesCacheV2)).step() ? select.columnText(0) : QByteArray();
    };
    // Optional, so that "the handler never ran" can be told from "it ran and found no copy"; the
    // assertion further down relies on this.
    std::optional<QByteArray> copyWhenShown;
    SaleHistoryScreen* history = openHistory();
    ASSERT_TRUE(waitUntil([&] { return history->allSales() != nullptr; }));
    // The list must be caught while still loading; connecting after `loadFinished` had been
    // emitted would leave the handler without a call.
    ASSERT_TRUE(history->allSales()->isLoading());
    QObject::connect(history->allSales(), &AllSales::loadFinished, history, [&] {
        // Only the first load counts, as a later one would find the copy already written.
        if (!copyWhenShown)
            copyWhenShown = dayCopyOnDisk();
    });
    AllSales* list = loadedList(history);
    ASSERT_EQ(reportCount(), 1);
    // A single day is sent as both start and end of the period. The two keys differ in their
    // capitals, and the comparison is exact.
    EXPECT_EQ(requestsTo(QString::fromLatin1(kReportAddress)).front().json(),
              rec::Json::parse(R"({"datedebut": "2026-12-16", "dateFin": "2026-12-16"})"));
    EXPECT_EQ(ids(list), QStringList({"S-3", "S-2", "S-1"})) << "newest first";

    SaleListModel* model = list->model();
    EXPECT_EQ(model->data(model->index(0), SaleListModel::TitleRole).toString(), QStringLiteral("Ref: 10000003"));
    // Amounts use no-break spaces: U+00A0 around the F, and U+202F between thousands, as in the
    // total below. With ordinary spaces the comparisons would fail while looking identical on
    // screen.
    EXPECT_EQ(model->data(model->index(0), SaleListModel::AmountRole).toString(), QString::fromUtf8("Montant: 800\u00A0F\u00A0CFA"));
    EXPECT_EQ(model->data(model->index(0), SaleListModel::PaymentRole).toString(), QStringLiteral("Cash"));
    EXPECT_EQ(SaleDisplayStatus(model->data(model->index(1), SaleListModel::StatusRole).toInt()), SaleDisplayStatus::canceled);
    EXPECT_EQ(SaleDisplayStatus(model->data(model->index(2), SaleListModel::StatusRole).toInt()), SaleDisplayStatus::validated);

    // The count and the total take in the cancelled sale: three sales and 1500 + 2000 + 800 =
    // 4300. The lines below split them by state, 1500 + 800 = 2300 validated and 2000 cancelled.
    EXPECT_EQ(child<QLabel>(list, "allSalesCount")->text(), QStringLiteral("3 ventes"));
    EXPECT_EQ(child<QLabel>(list, "allSalesTotal")->text(), QString::fromUtf8("Total: 4\u202F300\u00A0F\u00A0CFA"));
    EXPECT_EQ(child<QLabel>(list, "allSalesValidatedLabel")->text(), QStringLiteral("Validé(e) · 2 ventes"));
    EXPECT_EQ(child<QLabel>(list, "allSalesValidatedAmount")->text(), QString::fromUtf8("2\u202F300\u00A0F\u00A0CFA"));
    EXPECT_EQ(child<QLabel>(list, "allSalesCancelledAmount")->text(), QString::fromUtf8("2\u202F000\u00A0F\u00A0CFA"));
    EXPECT_TRUE(child<QWidget>(list, "allSalesSummary")->isVisible());
    EXPECT_EQ(child<QLabel>(list, "allSalesPeriod")->text(), QStringLiteral("16/12/2026 - 16/12/2026"));

    // The copy is written after the rows show, so it has to be waited for. The date is the entry
    // polled, and the sales are read once it is in place.
    EXPECT_TRUE(waitUntil([&] { return QCoro::waitFor(caches.read(StorageKeys::todaySalesCacheDateV2)).toString() == QStringLiteral("2026-12-16"); }));
    ASSERT_TRUE(copyWhenShown);
    const QString cache = QCoro::waitFor(caches.read(StorageKeys::todaySalesCacheV2)).toString();
    EXPECT_EQ(rec::parse(cache).size(), 3u);
    EXPECT_FALSE(cache.contains(QStringLiteral("4471"))) << "no one-time code is kept";
    EXPECT_FALSE(QCoro::waitFor(LocalCacheStore::instance().read(StorageKeys::todaySalesCacheV1)).isValid()) << "the selling side's cache stays apart";
}

// Coming back to the history from another tab reads the sales and the register again: a sale
// recorded meanwhile shows without tapping a period.
TEST_F(SaleHistoryScreenTest, ComingBackToTheHistoryReadsItAgain)
{
    makeRoot();
    SaleHistoryScreen* history = openHistory();
    AllSales* list = loadedList(history);
    ASSERT_EQ(list->sales().size(), 3u);
    // Read for the cash register's state, apart from the list of sales.
    const QString currentSession = QStringLiteral("https://tg.merchant-backend.test/api/CashRegisterSession/GetCurrentSession");
    // Both counts are taken before the tab is left, so the checks at the end see only what coming
    // back caused.
    const size_t reports = requestsTo(QString::fromLatin1(kReportAddress)).size();
    const size_t sessions = requestsTo(currentSession).size();

    rec::Json later = todaysSales();
    later.push_back(sale("S-4", "10000004", "2026-12-16T15:20:00", 900));
    // Armed before the tabs are switched, because the return reads the sales at once.
    backend->on("POST", kReportAddress).reply(200, report(later));
    auto* main = qobject_cast<MainScreen*>(root->navigator().currentPage());
    ASSERT_NE(main, nullptr);
    const int historyTab = int(std::find_if(main->tabs().begin(), main->tabs().end(),
                                            [](const MainTab& tab) { return tab.screen == TabScreen::saleHistory; })
                               - main->tabs().begin());
    // Any other tab will do: the second if the history is first, otherwise the first.
    main->selectTab(historyTab == 0 ? 1 : 0);
    ASSERT_FALSE(history->isVisible());
    main->selectTab(historyTab);
    // The list left with its tab; the one made on return reads the sales once.
    ASSERT_TRUE(waitUntil([&] {
        // `list` points to a list that went away with its tab, so the current one is fetched from
        // the screen. Four sales tell the new answer from the old three.
        AllSales* back = history->allSales();
        return back && !back->isLoading() && back->sales().size() == 4;
    }));
    // Exactly one more report, which would show a double load on return; for the register, at
    // least one more read is enough.
    EXPECT_EQ(requestsTo(QString::fromLatin1(kReportAddress)).size(), reports + 1);
    EXPECT_GT(requestsTo(currentSession).size(), sessions);
}

// Checks which amount a row shows, paid or computed from its lines, and that floating-point
// residue reaches neither the rows nor the totals.
TEST_F(SaleHistoryScreenTest, RowsAndTotalsShowWhatWasPaidRoundedWithoutNoise)
{
    // A cash sale of 6 636 paid in full: lines of 5 200 and 1 436 of taxes.
    rec::Json taxed = sale("S-1", "10000001", "2026-12-16T09:15:00", 6636, "01", 6636);
    // The lines are set to less than the 6636 paid, so a row that summed its lines instead of
    // showing the payment would give another amount.
    taxed["salesProducts"][0]["productAmount"] = 2600;
    taxed["salesProducts"][0]["sellingprice"] = 2600;
    taxed["salesProducts"][1]["productAmount"] = 2600;
    taxed["salesProducts"][1]["sellingprice"] = 2600;
    // Partly paid sales shown by their lines, whose doubles are a hair above the whole franc:
    // 1.1 x 450 and 1.1 x 100.
    const auto partlyPaid = [](const char* id, const char* reference, double quantity, double price, double promo, double paid) {
        // The sale is worth 100 more than was paid, and those 100 are the remaining amount: for
        // 495 paid, 595 in all. Its only line comes to quantity x price, which is the paid amount
        // again but for the last bits of the double.
        rec::Json s = sale(id, reference, "2026-12-16T10:00:00", paid + 100, "01", paid);
        s["isFullyPaid"] = false;
        s["remainingAmount"] = 100;
        s["salesProducts"] = rec::Json::array({{{"quantity", quantity}, {"productAmount", price}, {"sellingprice", price},
                                                {"promoRate", promo}, {"productId", "P-1"}, {"productName", "Riz"}}});
        return s;
    };
    const rec::Json sales = rec::Json::array({taxed, partlyPaid("S-2", "10000002", 1.1, 450, 0, 495),
                                              partlyPaid("S-3", "10000003", 1.1, 100, 0, 110)});
    backend->on("POST", kReportAddress).reply(200, report(sales));
    AllSales* list = loadedList(openHistory());
    SaleListModel* model = list->model();
    // In doubles 1.1 x 450 is 495.00000000000006 and 1.1 x 100 is 110.00000000000001; rounding up
    // would show 496 and 111. Rows are looked up by id because S-2 and S-3 carry the same time,
    // which leaves their order open.
    const std::pair<const char*, const char*> rows[] = {
        {"S-1", "Montant: 6\u202F636\u00A0F\u00A0CFA"}, {"S-2", "Montant: 495\u00A0F\u00A0CFA"}, {"S-3", "Montant: 110\u00A0F\u00A0CFA"}};
    for (const auto& [id, amount] : rows) {
        bool found = false;
        for (int row = 0; row < model->rowCount(); ++row) {
            if (list->sales()[size_t(row)].saleId != QLatin1String(id))
                continue;
            found = true;
            EXPECT_EQ(model->data(model->index(row), SaleListModel::AmountRole).toString(), QString::fromUtf8(amount)) << id;
        }
        // Without this, a sale missing from the list would pass unnoticed, as the loop above would
        // check nothing for it.
        EXPECT_TRUE(found) << id;
    }
    // 6636 + 495 + 110 = 7241, the sum of the amounts shown.
    EXPECT_EQ(child<QLabel>(list, "allSalesTotal")->text(), QStringLiteral("Total: 7\u202F241\u00A0F\u00A0CFA"));
    EXPECT_EQ(child<QLabel>(list, "allSalesValidatedAmount")->text(), QStringLiteral("7\u202F241\u00A0F\u00A0CFA"));
}

// A sale the day's cache holds but that is neither on the server's list nor in the queue, and
// that the backend does not find, is no sale of the day: not listed, not counted, not kept, and
// not looked up again at the next load.
TEST_F(SaleHistoryScreenTest, ACachedSaleNobodyKnowsIsNotCounted)
{
    makeRoot();
    const rec::Json cached = rec::Json::array({sale("S-1", "10000001", "2026-12-16T09:15:00", 1500),
                                               sale("S-9", "10000009", "2026-12-16T10:00:00", 5000)});
    // S-1 is also on the server's list and S-9 is not, so S-9 alone has to be looked up.
    keepAsTheDaysCopy(cached);
    const QString search = QString::fromLatin1(kSearchAddress) + QLatin1Char('/');
    backend->on("GET", search + "10000009").reply(404, "{}");

    AllSales* list = loadedList(openHistory());
    EXPECT_EQ(ids(list), QStringList({"S-3", "S-2", "S-1"}));
    // With S-9 counted, the total would be 9300 and the validated sales three.
    EXPECT_EQ(child<QLabel>(list, "allSalesTotal")->text(), QStringLiteral("Total: 4\u202F300\u00A0F\u00A0CFA"));
    EXPECT_EQ(child<QLabel>(list, "allSalesValidatedLabel")->text(), QStringLiteral("Validé(e) · 2 ventes"));
    // The copy is written once the rows show.
    EXPECT_TRUE(waitUntil([&] { return !daysCopy().contains(QStringLiteral("10000009")); }));
    ASSERT_EQ(requestsTo(search).size(), 1u);

    // Pulled down (here by F5), the list reloads.
    QTest::keyClick(list->listView(), Qt::Key_F5);
    // The count proves that the key press started a second read; the loading flag by itself could
    // still be down from the first.
    ASSERT_TRUE(waitUntil([&] { return reportCount() == 2 && !list->isLoading(); }));
    // The first load dropped S-9 from the day's copy, so the second finds nothing left to look up.
    EXPECT_EQ(requestsTo(search).size(), 1u) << "looked up once";
    EXPECT_EQ(ids(list), QStringList({"S-3", "S-2", "S-1"}));
}

// The day's copy is made from the rows shown once they show: the backend's sales as they are now
// (a sale changed since the copy was written has its new state), in the order the backend sent
// them, then the cached sales it confirmed as it has them; a queued sale stays out of it.
TEST_F(SaleHistoryScreenTest, TheDaysCopyKeepsTheBackendsListAndTheSalesItConfirmedButNoQueuedSale)
{
    // The cached versions differ on purpose from the backend's: S-2 without its cancelled state,
    // and S-8 without the 700 paid. The checks below can thus tell which version was kept.
    makeRoot();
    // Written earlier in the day: S-2 not cancelled yet, S-8 not on the backend's list yet.
    const rec::Json cached = rec::Json::array({sale("S-2", "10000002", "2026-12-16T11:40:00", 2000),
                                               sale("S-8", "10000008", "2026-12-16T12:30:00", 700)});
    keepAsTheDaysCopy(cached);
    const QString search = QString::fromLatin1(kSearchAddress) + QLatin1Char('/');
    backend->on("GET", search + "10000008")
        .reply(200, searchReply(true, "S-8", sale("S-8", "10000008", "2026-12-16T12:30:00", 700, "01", 700)));

    AllSales* list = loadedList(openHistory([&] { enqueue(queuedSale("20000001", "uuid-q1", 1200, "2026-12-16T15:00:00")); }));
    // By time of day: 15:00 for the queued sale, then 14:05, 12:30, 11:40 and 09:15.
    EXPECT_EQ(ids(list), QStringList({"uuid-q1", "S-3", "S-8", "S-2", "S-1"}));
    EXPECT_EQ(list->sales()[3].statusCode, QStringLiteral("02")) << "the backend's state";
    EXPECT_EQ(list->sales()[2].beneficiaryTransactions.at(0).amount.toDouble(), 700) << "the backend's copy";
    EXPECT_EQ(requestsTo(search).size(), 1u) << "only the sale the list lacks is looked up";

    // Ids in the order they are stored, which is not the order of the rows on screen.
    const auto copyIds = [&] {
        QStringList out;
        for (const rec::Json& kept : rec::parse(daysCopy()))
            out << rec::fromStd(kept["saleId"].get<std::string>());
        return out;
    };
    // S-1, S-2, S-3 as the backend sent them, then S-8, which its search confirmed. The wait is
    // for the exact order, so an older copy with other ids does not end it.
    ASSERT_TRUE(waitUntil([&] { return copyIds() == QStringList({"S-1", "S-2", "S-3", "S-8"}); })) << copyIds().join(',').toStdString();
    const rec::Json kept = rec::parse(daysCopy());
    // Index 1 is S-2 with the cancelled state it has now, and index 3 is S-8 with its payment,
    // both taken from the backend and not from the earlier copy.
    EXPECT_EQ(kept[1]["statusCode"], "02");
    EXPECT_EQ(kept[3]["beneficiaryTransactions"][0]["amount"], 700);
}

// Goes through sets of rights and compares the tab titles, in order, at both levels: the outer
// tabs and those inside the sales tab.
TEST_F(SaleHistoryScreenTest, TheTabsFollowTheRights)
{
    const QString three = QStringLiteral(R"("permissions":["MOB.History.AllSellers","MOB.History.Finance","MOB.History.Subscriptions"])");
    // `fields` goes to `session` as JSON text. The right to cash in adds its own tab; the three
    // permissions add finance, subscriptions and the list by seller; the Manager role gives those
    // same three without listing them, but not the cash-in tab.
    struct Case {
        QString fields;
        QStringList outer;
        QStringList sales;
    } cases[] = {
        {{}, {"Ventes"}, {"Tous"}},
        {QStringLiteral(R"("canCashIn":true)"), {"Ventes", "Encaissements"}, {"Tous"}},
        {QStringLiteral(R"("canCashIn":true,)") + three, {"Ventes", "Encaissements", "Finance", "Souscriptions"}, {"Tous", "Par vendeur"}},
        {QStringLiteral(R"("tpeRole":"Manager")"), {"Ventes", "Finance", "Souscriptions"}, {"Tous", "Par vendeur"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fields.toStdString());
        // The session is replaced before the root is made, so the screens are built with these
        // rights.
        SignedInSession::instance().replace(session(c.fields));
        makeRoot();
        SaleHistoryScreen* history = openHistory();
        // Called for its wait: the load is over before the next round takes the tree down.
        loadedList(history);
        QStringList outer, sales;
        for (int i = 0; i < history->outerTabs()->tabBar()->count(); ++i)
            outer << history->outerTabs()->tabBar()->tabText(i);
        for (int i = 0; i < history->salesTabs()->tabBar()->count(); ++i)
            sales << history->salesTabs()->tabBar()->tabText(i);
        EXPECT_EQ(outer, c.outer);
        EXPECT_EQ(sales, c.sales);
    }
}

TEST_F(SaleHistoryScreenTest, ATabsContentIsMadeWhenShownAndComingBackToSalesLoadsOnce)
{
    // These rights give at least the three outer tabs used below: sales at 0, cash-ins at 1,
    // finance at 2.
    SignedInSession::instance().replace(session(QStringLiteral(R"("canCashIn":true,"tpeRole":"Admin")")));
    SaleHistoryScreen* history = openHistory();
    AllSales* first = loadedList(history);
    ASSERT_EQ(reportCount(), 1);
    // Watches the list without keeping it alive: it turns null when the list is destroyed. It is
    // checked straight after the tab change with no event loop in between, so the release has to
    // be immediate.
    QPointer<AllSales> gone(first);
    history->outerTabs()->tabBar()->setCurrentIndex(2);
    EXPECT_EQ(history->outerTabs()->content()->objectName(), QStringLiteral("financeHistoryTab"));
    EXPECT_TRUE(gone.isNull()) << "leaving the tab releases its list";
    history->outerTabs()->tabBar()->setCurrentIndex(1);
    // This tab's content is itself a set of tabs, whose first page is made at once and whose
    // second is made when chosen.
    auto* cashIn = qobject_cast<HistoryTabs*>(history->outerTabs()->content());
    ASSERT_NE(cashIn, nullptr);
    EXPECT_EQ(cashIn->content()->objectName(), QStringLiteral("todayCashIn"));
    cashIn->tabBar()->setCurrentIndex(1);
    EXPECT_EQ(cashIn->content()->objectName(), QStringLiteral("allCashIn"));
    history->outerTabs()->tabBar()->setCurrentIndex(0);
    AllSales* again = loadedList(history);
    EXPECT_NE(again, nullptr);
    // A second load would come slightly later, and there is nothing to wait for when it does not
    // come; hence a fixed pause before counting.
    QTest::qWait(200);
    EXPECT_EQ(reportCount(), 2) << "one load on coming back, not two";
    EXPECT_EQ(history->salesTabs()->tabBar()->currentIndex(), 0);
    EXPECT_TRUE(history->bannerSlot()->isVisible()) << "the cash-register band stands above every tab";
}

// What a history holds goes when its tab of the main screen is left, not when a page opens over it.
TEST_F(SaleHistoryScreenTest, LeavingTheHistoryTabLetsItsListGoAndAPageOverItKeepsIt)
{
    AllSales* list = listOpeningPlainPages();
    // Kept by value, as the list itself will be destroyed before the comparison at the end.
    const QStringList listed = ids(list);
    ASSERT_FALSE(listed.isEmpty());
    QPointer<AllSales> shown(list);
    click(list, 0);
    ASSERT_TRUE(waitUntil([&] { return page && page->isVisible(); }));
    EXPECT_FALSE(shown.isNull()) << "a sale's page over the main screen keeps the list";
    root->navigator().popRoute(page);
    // The same list object must be back on screen, not a new one, so the pointer is checked along
    // with its visibility.
    ASSERT_TRUE(waitUntil([&] { return shown && shown->isVisible(); }));

    auto* main = qobject_cast<MainScreen*>(root->navigator().currentPage());
    ASSERT_NE(main, nullptr);
    // Gives -1 when the seller has no such tab.
    const auto indexOf = [&](TabScreen screen) {
        for (int i = 0; i < int(main->tabs().size()); ++i)
            if (main->tabs()[size_t(i)].screen == screen)
                return i;
        return -1;
    };
    const int reports = reportCount();
    main->selectTab(indexOf(TabScreen::sellProducts));
    // Checked right after the change of tab: the list is destroyed within `selectTab`, not on a
    // later turn of the event loop.
    EXPECT_TRUE(shown.isNull()) << "the history's tab left: its list and its sales go";
    main->selectTab(indexOf(TabScreen::saleHistory));
    auto* history = qobject_cast<SaleHistoryScreen*>(main->currentTab());
    ASSERT_NE(history, nullptr);
    AllSales* again = loadedList(history);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(reportCount(), reports + 1) << "coming back reads the sales again";
    // The new list must hold the same rows, which shows that nothing of the old one was needed to
    // build it.
    EXPECT_EQ(ids(again), listed);
}

TEST_F(SaleHistoryScreenTest, PeriodsSendTheirDays)
{
    AllSales* list = loadedList(openHistory());
    // The body of the latest report request, valid once a first one has been made.
    const auto lastBody = [&] { return requestsTo(QString::fromLatin1(kReportAddress)).back().json(); };
    QTest::mouseClick(child<QPushButton>(list, "allSalesChip_thisWeek"), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return reportCount() == 2 && !list->isLoading(); }));
    // The stopped clock stands on Wednesday the 16th, so the week starts on Monday the 14th and
    // ends today, not on Sunday.
    EXPECT_EQ(lastBody(), rec::Json::parse(R"({"datedebut": "2026-12-14", "dateFin": "2026-12-16"})")) << "the Monday";
    QTest::mouseClick(child<QPushButton>(list, "allSalesChip_thisMonth"), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return reportCount() == 3 && !list->isLoading(); }));
    EXPECT_EQ(lastBody()["datedebut"], "2026-12-01");

    // Custom days: the picker's choice, a start after the end sent as it is.
    QTest::mouseClick(child<QPushButton>(list, "allSalesChip_custom"), Qt::LeftButton);
    // Choosing custom days reads the sales at once, before any date is picked, hence a fourth
    // report.
    ASSERT_TRUE(waitUntil([&] { return reportCount() == 4 && !list->isLoading(); }));
    EXPECT_TRUE(child<QPushButton>(list, "allSalesStartDate")->isVisible());
    std::vector<std::pair<QDate, QDate>> limits;
    // Stands in for the calendar and answers by the date it opens on. The start field opens on the
    // 1st, left over from the month chosen before, and gets the 10th; the end field opens on
    // another date and gets the 5th. The period is then reversed, 10th to 5th, and goes out
    // without being swapped.
    SaleDatePicker::picker() = [&](QWidget*, QDate initial, QDate first, QDate last) -> QCoro::Task<std::optional<QDate>> {
        limits.emplace_back(first, last);
        co_return initial == QDate(2026, 12, 1) ? QDate(2026, 12, 10) : QDate(2026, 12, 5);
    };
    QTest::mouseClick(child<QPushButton>(list, "allSalesStartDate"), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return reportCount() == 5 && !list->isLoading(); }));
    QTest::mouseClick(child<QPushButton>(list, "allSalesEndDate"), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return reportCount() == 6 && !list->isLoading(); }));
    EXPECT_EQ(lastBody(), rec::Json::parse(R"({"datedebut": "2026-12-10", "dateFin": "2026-12-05"})"));
    ASSERT_EQ(limits.size(), 2u);
    // The first opening, for the start date: nothing before 2020 and nothing after today can be
    // picked.
    EXPECT_EQ(limits[0], std::make_pair(QDate(2020, 1, 1), QDate(2026, 12, 16)));
    // An empty optional is what a dismissed picker returns.
    SaleDatePicker::picker() = [](QWidget*, QDate, QDate, QDate) -> QCoro::Task<std::optional<QDate>> { co_return std::nullopt; };
    QTest::mouseClick(child<QPushButton>(list, "allSalesEndDate"), Qt::LeftButton);
    QTest::qWait(100);
    EXPECT_EQ(reportCount(), 6) << "a dismissed picker changes nothing";
}

TEST_F(SaleHistoryScreenTest, WithoutTheBackendTheDaysCacheIsShownForTodayOnly)
{
    makeRoot();
    const rec::Json cached = rec::Json::array({sale("S-1", "10000001", "2026-12-16T09:15:00", 1500)});
    // Written under the same two keys as the history's own copy, with today's date, so that it
    // counts as the copy of the day.
    QCoro::waitFor(LocalCacheStore::instance().write(StorageKeys::todaySalesCacheV2, rec::dump(cached)));
    QCoro::waitFor(LocalCacheStore::instance().write(StorageKeys::todaySalesCacheDateV2, QStringLiteral("2026-12-16")));
    // Connections to the backend are refused from here on, so the reads below fail without an
    // answer.
    backend->refuse(QStringLiteral("tg.merchant-backend.test"));

    AllSales* list = loadedList(openHistory([&] { enqueue(queuedSale("20000001", "uuid-q1", 1200, "2026-12-16T15:00:00")); }));
    EXPECT_EQ(ids(list), QStringList({"uuid-q1", "S-1"}));
    EXPECT_EQ(shownMessage(), kOfflineMessage);

    // The copy covers a single day and cannot answer for a week, so the queued sale is the one row
    // left and the message changes.
    QTest::mouseClick(child<QPushButton>(list, "allSalesChip_thisWeek"), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return !list->isLoading() && shownMessage() == kNoAnswerMessage; }));
    EXPECT_EQ(ids(list), QStringList({"uuid-q1"})) << "the offline rows only";

    // A cache of yesterday is not shown.
    QCoro::waitFor(LocalCacheStore::instance().write(StorageKeys::todaySalesCacheDateV2, QStringLiteral("2026-12-15")));
    // The message expected next has the same text as the one still showing. Left in place, it
    // would satisfy the wait before the new read had said anything.
    root->navigator().messages().removeCurrentSnackBar();
    QTest::mouseClick(child<QPushButton>(list, "allSalesChip_today"), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return !list->isLoading() && shownMessage() == kNoAnswerMessage; }));
    EXPECT_EQ(ids(list), QStringList({"uuid-q1"}));
}

// While the day is read again its rows stay on screen (no spinner stands in for them); a read that
// gets no answer, an error, or a reply without its list of sales keeps them and says which.
TEST_F(SaleHistoryScreenTest, ARefreshKeepsTheKnownDayOnScreenAndSaysWhyItWasNotRefreshed)
{
    // One way for a refresh to fail: `arm` sets the route's answer and `notice` is the line the
    // list must then show.
    struct Failure {
        const char* name;
        std::function<void(Route&)> arm;
        QString notice;
    };
    // The silent route is ended by the time limit set below. The two others hold their answer
    // until told, which leaves time to look at the list while it is being read. A null list of
    // sales comes with status 200 and must still count as an error.
    const Failure failures[] = {
        {"silent", [](Route& route) { route.hang(); },
         QStringLiteral("Non actualisé : le serveur ne répond pas. Dernière liste lue affichée.")},
        {"an error 500", [](Route& route) { route.reply(500, "<html>Internal error</html>", "text/html").holdUntilReleased(); },
         QStringLiteral("Non actualisé : le serveur a répondu par une erreur. Dernière liste lue affichée.")},
        {"a null list of sales", [](Route& route) { route.reply(200, R"({"sales":null})").holdUntilReleased(); },
         QStringLiteral("Non actualisé : le serveur a répondu par une erreur. Dernière liste lue affichée.")},
    };
    HttpTransport::defaultTimeLimit = 400ms; // a silent backend is given up on after this
    AllSales* list = loadedList(openHistory());
    ASSERT_EQ(ids(list), QStringList({"S-3", "S-2", "S-1"}));
    auto* notice = child<QLabel>(list, "allSalesNotice");
    auto* refreshing = child<QLabel>(list, "allSalesRefreshing");
    for (const Failure& failure : failures) {
        SCOPED_TRACE(failure.name);
        failure.arm(backend->on("POST", kReportAddress));
        const int reports = reportCount();
        list->reloadData();
        // Once the request has arrived the read is under way, so the checks that follow see the
        // list in the middle of its refresh.
        ASSERT_TRUE(waitUntil([&] { return reportCount() == reports + 1; }));
        EXPECT_TRUE(list->isLoading());
        EXPECT_TRUE(list->listView()->isVisible()) << "the known day stays while it is read again";
        EXPECT_TRUE(refreshing->isVisible());
        EXPECT_EQ(refreshing->text(), QStringLiteral("Actualisation…"));
        EXPECT_TRUE(child<QWidget>(list, "allSalesSummary")->isVisible());

        // Lets the held error answers go. The silent route has none to release, and its read ends
        // when the time limit runs out.
        backend->releaseHeld();
        ASSERT_TRUE(waitUntil([&] { return !list->isLoading(); }));
        EXPECT_TRUE(notice->isVisible());
        EXPECT_EQ(notice->text(), failure.notice);
        EXPECT_EQ(ids(list), QStringList({"S-3", "S-2", "S-1"}));
        EXPECT_TRUE(list->listView()->isVisible());
        EXPECT_FALSE(refreshing->isVisible());
    }
    // The notice must not outlast the failure: one good answer takes it away.
    backend->on("POST", kReportAddress).reply(200, report(todaysSales()));
    list->reloadData();
    ASSERT_TRUE(waitUntil([&] { return !list->isLoading() && !notice->isVisible(); })) << "a good read is fresh again";
}

// A reply whose list of sales is null says nothing of the day: the day's copy is shown, said to
// be the copy and not refreshed, and the list is not written over it.
TEST_F(SaleHistoryScreenTest, ANullListOfSalesShowsTheDaysCopyAsNotRefreshed)
{
    makeRoot();
    // S-4 is in the copy and not among the sample sales, so the rows show where they came from.
    keepAsTheDaysCopy(rec::Json::array({sale("S-1", "10000001", "2026-12-16T09:15:00", 1500),
                                        sale("S-4", "10000004", "2026-12-16T12:00:00", 900)}));
    backend->on("POST", kReportAddress).reply(200, R"({"sales":null})");

    AllSales* list = loadedList(openHistory());
    EXPECT_EQ(ids(list), QStringList({"S-4", "S-1"}));
    auto* notice = child<QLabel>(list, "allSalesNotice");
    EXPECT_TRUE(notice->isVisible());
    // The list's own notice and the snack bar word the same failure differently, so each is
    // compared with its own text.
    EXPECT_EQ(notice->text(), QStringLiteral("Non actualisé : le serveur a répondu par une erreur. Ventes du jour en cache local."));
    EXPECT_EQ(shownMessage(), QStringLiteral("Le serveur a répondu par une erreur : affichage des ventes du jour en cache local."));
    // Two sales as before: a reply without a list must neither empty the copy nor replace it.
    EXPECT_EQ(rec::parse(daysCopy()).size(), 2u) << "the copy stays as it was";
}

// A session the backend refuses while the history is read is renewed over it (an automatic
// sign-in); once the history shows again, it is read again under the renewed session.
TEST_F(SaleHistoryScreenTest, AfterASessionRenewedOnA401TheHistoryIsReadAgain)
{
    // Kept in scope for the whole test, since the sign-in page opens in the middle of it.
    StandInLoginRoutes signIn;
    AllSales* list = loadedList(openHistory());
    backend->on("POST", kReportAddress).reply(401, "{}");
    list->reloadData();
    ASSERT_TRUE(waitUntil([&] { return root->navigator().currentPage()->objectName() == "loginScreen"; }));
    // The refused read has to be over before the reports are counted, so that it is not mistaken
    // for the read that follows the renewal.
    ASSERT_TRUE(waitUntil([&] { return !list->isLoading(); }));
    const int reports = reportCount();

    // Armed before the sign-in page closes, because closing it starts the new read.
    backend->on("POST", kReportAddress).reply(200, report(todaysSales()));
    // This result is what tells the history that the session was renewed, and the page closes with
    // it as after a real sign-in.
    root->navigator().pop(QString::fromLatin1(ScreenRoutes::sessionRenewed));
    ASSERT_TRUE(waitUntil([&] { return reportCount() == reports + 1 && !list->isLoading(); }));
    EXPECT_FALSE(child<QLabel>(list, "allSalesNotice")->isVisible());
    EXPECT_EQ(ids(list), QStringList({"S-3", "S-2", "S-1"}));
}

TEST_F(SaleHistoryScreenTest, SearchByReference)
{
    makeRoot();
    const QString search = QString::fromLatin1(kSearchAddress) + QLatin1Char('/');
    backend->on("GET", search + "404").reply(200, searchReply(false, "", nullptr));
    backend->on("GET", search + "10000001").reply(200, searchReply(true, "S-1", sale("S-1", "10000001", "2026-12-16T09:15:00", 1500)));
    AllSales* list = loadedList(openHistory([&] { enqueue(queuedSale("20000001", "uuid-q1", 1200, "2026-12-16T15:00:00")); }));
    auto* field = child<QLineEdit>(list, "allSalesSearchField");
    // Types a reference and confirms it with Return. A search need not send anything (".." does
    // not), so the wait asks for the end of loading and does not insist on a new request; the
    // short pause lets a message appear.
    const auto searchFor = [&](const QString& text) {
        const size_t before = backend->requests().size();
        field->setText(text);
        QTest::keyClick(field, Qt::Key_Return);
        EXPECT_TRUE(waitUntil([&] { return !list->isLoading() && backend->requests().size() >= before; }));
        QTest::qWait(50);
    };

    searchFor(QStringLiteral("404"));
    EXPECT_TRUE(list->sales().empty());
    EXPECT_EQ(shownMessage(), QStringLiteral("Vente non trouvee"));
    auto* bar = qobject_cast<SnackBarMessage*>(root->navigator().messages().current());
    ASSERT_NE(bar, nullptr);
    // The colour is read from the painted bar. Every fourth pixel of its middle row is sampled and
    // more than a third of the samples must be red, since text and icon cover some: a bar 400
    // pixels wide gives 100 samples and needs at least 34.
    const QImage shot = bar->grab().toImage();
    int red = 0;
    for (int x = 0; x < shot.width(); x += 4) {
        const QColor c = shot.pixelColor(x, shot.height() / 2);
        red += c.red() > 180 && c.green() < 90 && c.blue() < 90;
    }
    EXPECT_GT(red, shot.width() / 4 / 3) << "on red";

    searchFor(QStringLiteral("10000001"));
    EXPECT_EQ(ids(list), QStringList({"S-1"}));

    // The earlier "not found" message would otherwise still be up, and the check for no message
    // would read it.
    root->navigator().messages().removeCurrentSnackBar();
    // A leading space and the first seven digits of 20000001: the text is trimmed, and part of a
    // queued sale's reference is enough to find it.
    searchFor(QStringLiteral(" 2000000"));
    EXPECT_EQ(ids(list), QStringList({"uuid-q1"})) << "the queued sale's row";
    EXPECT_EQ(shownMessage(), QString()) << "and no message";

    // A typed reference is one path segment; "." and ".." are never sent.
    for (const auto& [typed, sent] : {std::pair{"12/34", "12%2F34"}, std::pair{"a?b", "a%3Fb"}, std::pair{"#1", "%231"}}) {
        searchFor(QString::fromLatin1(typed));
        EXPECT_EQ(backend->lastRequest().address, search + QString::fromLatin1(sent)) << typed;
    }
    // Only searches are counted: the list fetches details of its rows in the background.
    const size_t before = requestsTo(search).size();
    // As a path segment ".." means the parent, so it would address something other than a sale.
    // The answer "not found" is given without asking.
    searchFor(QStringLiteral(".."));
    EXPECT_EQ(requestsTo(search).size(), before) << "nothing sent for \"..\"";
    EXPECT_EQ(shownMessage(), QStringLiteral("Vente non trouvee"));

    // Clearing the search goes back to the period.
    QTest::mouseClick(child<QPushButton>(list, "allSalesSearchClear"), Qt::LeftButton);
    // Four rows: the three of the server and the queued one.
    ASSERT_TRUE(waitUntil([&] { return !list->isLoading() && list->sales().size() == 4; }));
    EXPECT_TRUE(field->text().isEmpty());
}

// A search the backend did not answer (the connection closed, a server or gateway error) says
// nothing of the sale: it asks to try again rather than saying the sale does not exist.
TEST_F(SaleHistoryScreenTest, AnUnansweredSearchIsToldApartFromASaleNotFound)
{
    makeRoot();
    const QString search = QString::fromLatin1(kSearchAddress) + QLatin1Char('/');
    const QString notAnswered = QStringLiteral("Recherche non aboutie : le serveur ne répond pas. Réessayez.");
    // A closed connection and the 5xx statuses mean that the backend said nothing of the sale; 404
    // and 400 are answers, and mean that it has none by that reference.
    const struct {
        const char* reference;
        std::function<void(Route&)> answer;
        QString told;
    } cases[] = {
        {"30000001", [](Route& r) { r.closeWithoutAnswer(); }, notAnswered},
        {"30000002", [](Route& r) { r.reply(503, "<html>busy</html>", "text/html"); }, notAnswered},
        {"30000003", [](Route& r) { r.reply(500, "{}"); }, notAnswered},
        {"30000004", [](Route& r) { r.reply(404, ""); }, QStringLiteral("Vente non trouvee")},
        {"30000005", [](Route& r) { r.reply(400, R"({"message":"Reference inconnue"})"); }, QStringLiteral("Vente non trouvee")},
    };
    for (const auto& c : cases)
        c.answer(backend->on("GET", search + QString::fromLatin1(c.reference)));
    AllSales* list = loadedList(openHistory());
    auto* field = child<QLineEdit>(list, "allSalesSearchField");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reference);
        // Several cases expect the same text, so the message of the previous one is removed first;
        // otherwise the wait below would accept it.
        root->navigator().messages().removeCurrentSnackBar();
        const size_t before = requestsTo(search + QString::fromLatin1(c.reference)).size();
        field->setText(QString::fromLatin1(c.reference));
        QTest::keyClick(field, Qt::Key_Return);
        // The three conditions together: the request for this reference has gone out, its load is
        // over, and its message is up.
        ASSERT_TRUE(waitUntil([&] {
            return !list->isLoading() && requestsTo(search + QString::fromLatin1(c.reference)).size() > before
                   && !shownMessage().isEmpty();
        }));
        EXPECT_EQ(shownMessage(), c.told);
        EXPECT_TRUE(list->sales().empty());
    }
}

TEST_F(SaleHistoryScreenTest, AQueuedSaleIsListedOnceAndItsRetryPostsItOnce)
{
    makeRoot();
    const rec::Json queued = queuedSale("20000001", "uuid-q1", 1200, "2026-12-16T15:00:00");
    AllSales* list = loadedList(openHistory([&] {
        // The same sale is put in the queue and, below, in the older preference, so the list meets
        // it more than once and must merge it by its id.
        enqueue(queued);
        QCoro::waitFor(LocalStorage(StorageKeys::offLineCashSales).setData(rec::dump(rec::Json::array({queued}))));
    }));
    ASSERT_EQ(ids(list), QStringList({"uuid-q1", "S-3", "S-2", "S-1"})) << "in holder, table and preference: one row";
    // A reference into the list's own sales, good until the list is read again; it is used only
    // for the checks just below.
    const SaleHistoryModel& row = list->sales().front();
    EXPECT_EQ(row.statusCode, QStringLiteral("OFFLINE"));
    EXPECT_EQ(row.beneficiaryTransactions.at(0).beneficiaryTransactionId, QStringLiteral("offline_uuid-q1"));
    EXPECT_EQ(row.beneficiaryTransactions.at(0).transactionstatus, QStringLiteral("PENDING_SYNC"));
    EXPECT_EQ(resolveSaleDisplayStatus(row), SaleDisplayStatus::notSynced);

    // The backend does not answer in time: the sale stays queued, and the seller is told it is
    // being checked, not that it failed (the backend may hold it). The limit leaves a loaded
    // machine the time to deliver the post before giving up on its answer.
    const QString beingChecked = QStringLiteral(
        "Le serveur a peut-être déjà reçu cette vente : elle est en cours de vérification et ne sera pas envoyée "
        "une seconde fois. Réessayez dans quelques minutes.");
    saleReplyTimeLimit = 1500ms;
    backend->on("POST", kCreateAddress).hang();
    // Row 0 is the queued sale, the newest of the four, and the click lands on its retry button.
    click(list, 0, true);
    // Searched for afresh on each call: the result dialog is made for each retry and destroyed
    // when closed, and null tells that none is open.
    auto resultTitle = [&] { return root->navigator().findChild<QLabel*>(QStringLiteral("offlineRetryResultTitle")); };
    ASSERT_TRUE(waitUntil([&] { return resultTitle() != nullptr; }));
    EXPECT_EQ(resultTitle()->text(), QStringLiteral("En vérification"));
    EXPECT_EQ(root->navigator().findChild<QLabel*>(QStringLiteral("offlineRetryResultMessage"))->text(), beingChecked);
    // Still queued, since a post without an answer does not prove that the sale was recorded.
    EXPECT_EQ(queue().state().size(), 1u);
    QTest::mouseClick(root->navigator().findChild<QPushButton*>(QStringLiteral("offlineRetryResultOk")), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return resultTitle() == nullptr; }));
    EXPECT_EQ(requestsTo(QString::fromLatin1(kCreateAddress)).size(), 1u);

    // The backend may still be recording that post: two quick retries, and one while another
    // upload holds the sale, look it up and post nothing.
    unawaited(retryOfflineSale(list, appOwners(), QStringLiteral("20000001"), {}));
    unawaited(retryOfflineSale(list, appOwners(), QStringLiteral("20000001"), {}));
    ASSERT_TRUE(waitUntil([&] { return resultTitle() != nullptr; }));
    EXPECT_EQ(resultTitle()->text(), QStringLiteral("En vérification"));
    EXPECT_EQ(root->navigator().findChild<QLabel*>(QStringLiteral("offlineRetryResultMessage"))->text(), beingChecked);
    EXPECT_EQ(requestsTo(QString::fromLatin1(kCreateAddress)).size(), 1u);
    QTest::mouseClick(root->navigator().findChild<QPushButton*>(QStringLiteral("offlineRetryResultOk")), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return resultTitle() == nullptr; }));
    {
        // Holds the sale as the background uploader would while sending it, and lets it go at the
        // end of this block. The key is taken from the queued sale, so it is the same one the
        // retry asks for.
        OfflineSaleUploadClaim uploader(OfflineSaleUploadGuard::keyOf(queue().state().front()));
        ASSERT_TRUE(uploader.granted());
        // Returns without a dialog, as the claim is refused; a snack bar gives the reason instead.
        QCoro::waitFor(retryOfflineSale(list, appOwners(), QStringLiteral("20000001"), {}));
        EXPECT_EQ(requestsTo(QString::fromLatin1(kCreateAddress)).size(), 1u) << "the uploader's upload is not doubled";
        EXPECT_EQ(resultTitle(), nullptr);
        EXPECT_EQ(shownMessage(), QStringLiteral("Cette vente est déjà en cours d'envoi. Actualisez la liste dans un instant."))
            << "the seller is told why nothing happens";
    }

    // The backend did record it: the retry finds it by its id and confirms it without a second
    // post; the row leaves the queue and the list.
    QCoro::waitFor(LocalStorage(StorageKeys::offLineCashSales).removeData());
    // From now on the lookup by id finds the sale, which is how a retry learns that the first post
    // was recorded after all.
    backend->on("GET", QString::fromLatin1(kSaleByIdAddress) + QStringLiteral("/uuid-q1"))
        .reply(200, rec::dumpUtf8(sale(QStringLiteral("uuid-q1"), QStringLiteral("20000001"),
                                       QStringLiteral("2026-12-16T15:00:00"), 1200)));
    click(list, 0, true);
    ASSERT_TRUE(waitUntil([&] { return resultTitle() != nullptr; }));
    EXPECT_EQ(resultTitle()->text(), QStringLiteral("Synchronisée"));
    EXPECT_EQ(root->navigator().findChild<QLabel*>(QStringLiteral("offlineRetryResultMessage"))->text(),
              QStringLiteral("Vente synchronisée avec succès."));
    // Both sides of the queue must be empty: the state in memory and the rows in the table, or the
    // sale would come back at the next start.
    EXPECT_TRUE(queue().state().empty());
    EXPECT_TRUE(QCoro::waitFor(OfflineSalesQueueRepository::instance().getAll()).empty());
    ASSERT_TRUE(waitUntil([&] { return !list->isLoading() && ids(list) == QStringList({"S-3", "S-2", "S-1"}); }));
    EXPECT_EQ(requestsTo(QString::fromLatin1(kCreateAddress)).size(), 1u);
    // The single post of the whole test. It carries the id under which the sale is later looked
    // up, and without that the retry could not recognise it.
    const rec::Json body = requestsTo(QString::fromLatin1(kCreateAddress)).back().json();
    EXPECT_EQ(body["Reference"], "20000001");
    EXPECT_EQ(body["SalesId"], "uuid-q1");
}

TEST_F(SaleHistoryScreenTest, ASlowPeriodAnsweredAfterAFastOneIsDropped)
{
    AllSales* list = loadedList(openHistory());
    // The month's answer is held back for 1500 ms, long enough for today's, asked later, to come
    // first.
    backend->on("POST", kReportAddress).reply(200, report(rec::Json::array({sale("M-1", "30000001", "2026-12-02T10:00:00", 5000)}))).after(1500ms);
    QTest::mouseClick(child<QPushButton>(list, "allSalesChip_thisMonth"), Qt::LeftButton);
    // The month's request must have reached the backend before the route is changed, otherwise it
    // would get today's answer.
    ASSERT_TRUE(waitUntil([&] { return reportCount() == 2; }));
    backend->on("POST", kReportAddress).reply(200, report(todaysSales())).after(400ms);
    QTest::mouseClick(child<QPushButton>(list, "allSalesChip_today"), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return reportCount() == 3; }));
    EXPECT_TRUE(list->isLoading()) << "the loader stays until the latest answer";
    ASSERT_TRUE(waitUntil([&] { return !list->isLoading(); }));
    EXPECT_EQ(ids(list), QStringList({"S-3", "S-2", "S-1"}));
    // Taken once today's answer is in, so the next rise marks the month's late answer being sent.
    // The pause after it gives the list time to mishandle it.
    const int finished = backend->finishedRoutes();
    ASSERT_TRUE(waitUntil([&] { return backend->finishedRoutes() > finished; }));
    QTest::qWait(100);
    EXPECT_EQ(ids(list), QStringList({"S-3", "S-2", "S-1"})) << "the month's late answer is dropped";
    EXPECT_FALSE(list->isLoading());
    // The late answer must not reach the day's copy either, where it would show as today's sales
    // in the next offline read.
    const QString cache = QCoro::waitFor(LocalCacheStore::instance().read(StorageKeys::todaySalesCacheV2)).toString();
    EXPECT_FALSE(cache.contains(QStringLiteral("M-1")));
    EXPECT_FALSE(cache.contains(QStringLiteral("4471")));
}

TEST_F(SaleHistoryScreenTest, DetailsAreFetchedAheadForRowsInViewThreeAtATime)
{
    rec::Json many = rec::Json::array();
    for (int i = 0; i < 30; ++i) {
        // Padded to two digits, Z-00 to Z-29, so that the ids sort as text in the order of their
        // numbers.
        const QString id = QStringLiteral("Z-%1").arg(i, 2, 10, QLatin1Char('0'));
        // One minute earlier for each sale: Z-00 at 15:00 is the first row and Z-29 at 14:31 the
        // last.
        const QTime time = QTime(15, 0).addSecs(-60 * i);
        // Z-01 alone has a paid amount, so its details are not needed and the fetches must skip
        // it.
        many.push_back(sale(id, QStringLiteral("400000%1").arg(i, 2, 10, QLatin1Char('0')),
                            QStringLiteral("2026-12-16T") + time.toString(QStringLiteral("HH:mm:ss")), 1000, "01", i == 1 ? 1000 : 0));
    }
    backend->on("POST", kReportAddress).reply(200, report(many));
    // No answer comes, so the first three fetches stay in flight and a fourth has no free place.
    for (int i = 0; i < 30; ++i)
        backend->on("GET", QString::fromLatin1(kSaleByIdAddress) + QStringLiteral("/Z-%1").arg(i, 2, 10, QLatin1Char('0'))).hang();
    makeRoot();
    root->resize(1920, 1080);
    AllSales* list = loadedList(openHistory());
    ASSERT_TRUE(waitUntil([&] { return list->prefetchInFlight().size() == 3; }));
    // The three fetches run side by side and reach the backend in any order.
    const auto fetched = [&] {
        QStringList out;
        for (const RecordedRequest& request : requestsTo(QString::fromLatin1(kSaleByIdAddress)))
            out << request.address.section(QLatin1Char('/'), -1);
        out.sort();
        return out;
    };
    // The list counts a fetch when it starts it, the backend when it arrives; hence a second wait
    // on the backend's side.
    ASSERT_TRUE(waitUntil([&] { return fetched().size() >= 3; }));
    // Time for a fourth request to turn up if the limit did not hold.
    QTest::qWait(150);
    EXPECT_EQ(fetched(), QStringList({"Z-00", "Z-02", "Z-03"})) << "visible zero-amount rows, three at a time";

    // The 61st detail fetched pushes out the first.
    root.reset();
    // One more than the cache keeps: after D-0 to D-60 the first is out, and D-1 to D-60 make the
    // 60 that remain.
    for (int i = 0; i < 61; ++i) {
        const QString id = QStringLiteral("D-%1").arg(i);
        backend->on("GET", QString::fromLatin1(kSaleByIdAddress) + QLatin1Char('/') + id)
            .reply(200, rec::dumpUtf8(sale(id, id, "2026-12-16T09:00:00", 100, "01", 100)));
    }
    // With no rows on screen, nothing is fetched ahead but what the loop below asks for.
    backend->on("POST", kReportAddress).reply(200, report(rec::Json::array()));
    AllSales* empty = loadedList(openHistory());
    for (int i = 0; i < 61; ++i) {
        // Called directly and one at a time, each waited for, so the order of the cache is the
        // order of the calls.
        empty->_prefetchDetail(SaleHistoryModel::fromMap(sale(QStringLiteral("D-%1").arg(i), "r", "2026-12-16T09:00:00", 100)));
        ASSERT_TRUE(waitUntil([&] { return empty->prefetchInFlight().isEmpty(); }));
    }
    ASSERT_EQ(empty->detailCacheOrder().size(), size_t(AllSales::kDetailCacheLimit));
    EXPECT_EQ(empty->detailCacheOrder().front(), QStringLiteral("D-1"));
    EXPECT_EQ(empty->detailCacheOrder().back(), QStringLiteral("D-60"));
}

TEST_F(SaleHistoryScreenTest, ARowOpensItsDetailsAndAChangedSaleReloadsTheList)
{
    const QString detailAddress = QString::fromLatin1(kSaleByIdAddress) + QStringLiteral("/S-1");
    // Paid 1500 here and nothing in the list's own row, so the amount passed to the page tells
    // which copy was used.
    backend->on("GET", detailAddress).reply(200, rec::dumpUtf8(sale("S-1", "10000001", "2026-12-16T09:15:00", 1500, "01", 1500)));
    AllSales* list = listOpeningPlainPages();
    ASSERT_TRUE(waitUntil([&] { return list->prefetchInFlight().size() == 1; })) << "S-1 fetched, S-2 hangs";
    // Row 2 is S-1, the oldest of the three.
    click(list, 2);
    ASSERT_TRUE(waitUntil([&] { return !opened.empty(); }));
    EXPECT_EQ(opened.back().saleId, QStringLiteral("S-1"));
    EXPECT_EQ(opened.back().beneficiaryTransactions.at(0).amount.toDouble(), 1500) << "the prefetched copy";
    root->navigator().popRoute(page);
    // Nothing is expected to happen, so there is no condition to wait on; a reload would show in
    // the count after this pause.
    QTest::qWait(100);
    EXPECT_EQ(reportCount(), 1) << "closed without a result: nothing changes";

    // Cancelled: shown cancelled at once, while the list is read again; changed otherwise (paid):
    // only read again.
    const auto statusOfS1 = [&] {
        for (const SaleHistoryModel& shown : list->sales())
            if (shown.saleId == QStringLiteral("S-1"))
                return shown.statusCode;
        return QStringLiteral("<none>");
    };
    // What the page closes with, and the state the row shows while the list is read again: `true`
    // means cancelled and turns the row to "02" at once, while "changed" leaves it at "01" until
    // the answer comes.
    const std::pair<QVariant, const char*> results[] = {{QVariant(true), "02"}, {SaleDetailsRoute::changed(), "01"}};
    for (const auto& [closedWith, status] : results) {
        SCOPED_TRACE(closedWith.toString().toStdString());
        const int reports = reportCount();
        const size_t pages = opened.size();
        click(list, 2);
        ASSERT_TRUE(waitUntil([&] { return opened.size() == pages + 1 && page; }));
        // Held, so that the state shown before the answer can be read; it is released a few lines
        // below.
        backend->on("POST", kReportAddress).reply(200, report(todaysSales())).holdUntilReleased();
        root->navigator().popRoute(page, closedWith);
        ASSERT_TRUE(waitUntil([&] { return reportCount() == reports + 1; }));
        EXPECT_EQ(statusOfS1(), QString::fromLatin1(status));
        backend->releaseHeld();
        ASSERT_TRUE(waitUntil([&] { return !list->isLoading(); }));
        // The backend still says "01", and its word replaces the state shown in the meantime,
        // after a cancellation too.
        EXPECT_EQ(statusOfS1(), QStringLiteral("01")) << "as the list read again says";
    }
}

// A sale paid or cancelled from its details is not reopened as it was: once its details close,
// whatever they closed with, its prefetched copy is dropped and the backend's is fetched anew.
TEST_F(SaleHistoryScreenTest, ARowReopensTheBackendsCurrentCopyOfItsSale)
{
    const QString detailAddress = QString::fromLatin1(kSaleByIdAddress) + QStringLiteral("/S-1");
    // The amount paid serves as a mark of the copy's age: a different one for each version the
    // backend gives out.
    const auto copyPaying = [](double paid) {
        return rec::dumpUtf8(sale("S-1", "10000001", "2026-12-16T09:15:00", 1500, "01", paid));
    };
    backend->on("GET", detailAddress).reply(200, copyPaying(1500));
    AllSales* list = listOpeningPlainPages();
    // In the cache and no longer in flight: a click now opens the fetched copy, not the bare row.
    const auto holdsS1 = [&] {
        const std::vector<QString>& order = list->detailCacheOrder();
        return std::find(order.begin(), order.end(), QStringLiteral("S-1")) != order.end()
               && !list->prefetchInFlight().contains(QStringLiteral("S-1"));
    };
    ASSERT_TRUE(waitUntil(holdsS1));

    // Closed as cancelled, as changed (paid), and with no result.
    const QVariant results[] = {QVariant(true), SaleDetailsRoute::changed(), QVariant()};
    // Drops by 100 in each round, 1500, 1400, 1300 and finally 1200, so an old copy is recognised
    // by its amount.
    double paid = 1500;
    for (const QVariant& closedWith : results) {
        SCOPED_TRACE(closedWith.toString().toStdString());
        const size_t pages = opened.size();
        click(list, 2);
        ASSERT_TRUE(waitUntil([&] { return opened.size() == pages + 1 && page; }));
        EXPECT_EQ(opened.back().beneficiaryTransactions.at(0).amount.toDouble(), paid);
        // What the details did shows in the backend's copy.
        paid -= 100;
        // Armed before the page closes, since closing drops the cached copy and fetches it anew
        // right away.
        backend->on("GET", detailAddress).reply(200, copyPaying(paid));
        const size_t reads = requestsTo(detailAddress).size();
        root->navigator().popRoute(page, closedWith);
        // The new request has to be seen first: at the moment of closing, `holdsS1` could still be
        // true of the old copy.
        ASSERT_TRUE(waitUntil([&] { return requestsTo(detailAddress).size() > reads && !list->isLoading() && holdsS1(); }));
        click(list, 2);
        ASSERT_TRUE(waitUntil([&] { return opened.size() == pages + 2 && page; }));
        EXPECT_EQ(opened.back().beneficiaryTransactions.at(0).amount.toDouble(), paid) << "the backend's current copy";
        const size_t readsBeforeClosing = requestsTo(detailAddress).size();
        root->navigator().popRoute(page);
        // Closing the second page also drops the copy and fetches it again; waiting for that gives
        // the next round a full cache to start from.
        ASSERT_TRUE(waitUntil([&] { return requestsTo(detailAddress).size() > readsBeforeClosing && holdsS1(); }));
    }
}

// Saves eight pictures (two languages, two themes, two window sizes) and checks on the way that
// the rows fill the width of the view.
TEST_F(SaleHistoryScreenTest, Screenshots)
{
    const QDir folder(screenshotFolder());
    for (const char* language : {"fr", "en"}) {
        for (const auto& [theme, mode] : {std::pair{"day", 1.0}, std::pair{"night", 0.0}}) {
            // Language and theme are stored before the root is made, so that the new tree starts
            // with them.
            QCoro::waitFor(LocalStorage(StorageKeys::appLanguage).setData(QString::fromLatin1(language)));
            QCoro::waitFor(LocalStorage(StorageKeys::themeMode).setData(mode));
            SignedInSession::instance().replace(session(QStringLiteral(R"("canCashIn":true,"tpeRole":"Manager")")));
            makeRoot();
            AllSales* list = loadedList(openHistory([&] { enqueue(queuedSale("20000001", "uuid-q1", 1200, "2026-12-16T15:00:00")); }));
            // Three sales of the server and the queued one. The same sale is queued again in each
            // round with the same id, and it must still make a single row.
            ASSERT_EQ(list->sales().size(), 4u);
            for (const QSize size : {QSize(1200, 700), QSize(1920, 1080)}) {
                root->resize(size);
                // Lets the layout and the repaint follow the new size before the rows are measured
                // and the picture is taken.
                QTest::qWait(50);
                QListView* view = list->listView();
                EXPECT_EQ(view->visualRect(list->model()->index(0)).width(), view->viewport()->width())
                    << "rows follow the window's width";
                // For example `sale_history_fr_day_1200.png`; with language, theme and width in
                // the name, no picture overwrites another.
                const QString name = QStringLiteral("sale_history_%1_%2_%3.png").arg(QLatin1String(language), QLatin1String(theme)).arg(size.width());
                EXPECT_TRUE(root->grab().save(folder.filePath(name))) << name.toStdString();
            }
        }
    }
}
