// Memory over a day of signing in and out: the application's root view, maximised, with a
// catalogue cache of 20 000 products and no network. Each cycle signs in (the main screen with
// its selling tab, which reads the 20 000 products from the cache), then signs out (the main
// screen replaced, as the account tab's sign-out does); the resident set is read signed in and
// signed out, beside the empty maximised window's in the same run. Goals: signed in at most 4
// times the empty window, and no growth from one cycle to the next (the last cycle's resident
// set within 5 % of the second's). Under each cycle, where the resident set goes: anonymous and
// file-backed pages, and what the allocator holds in use and keeps free. The process starts with
// the application's memory settings (applyMemorySettings).
//
// Each sign-in also gives the longest time the UI thread went without turning its event loop
// while the 20 000 products arrived (goal: one frame, 16 ms) and the time until the grid holds
// them (goal: 0.2 s): from the main screen's making until the screen's list holds the 20 000
// products and the grid on show has its tiles. The catalogue is read from the cache at each
// sign-in (the cache text is read from the file, its products decoded in parts at once on the
// shared pool and sorted by name in the same job, then handed to the grid).
//
// With [sales] (for instance 20000), the computer has a network and the backend is the tests'
// HTTPS backend on loopback, answering a report of that many sales of the day, each the backend's
// whole record (the rest of what the main screen asks is answered 404: the selling tab keeps its
// cache). Each cycle then also opens the history tab once the selling tab holds the catalogue,
// waits for its rows and for the day's copy written, reads the resident set with the history
// open and its peak meanwhile, goes back to the selling tab and reads it again, then signs out.
// Goals: the history open at most 3 kB a sale above the selling tab of the same cycle, its peak
// at most twice what it holds; back on the selling tab and signed out, flat from the first cycle
// (last to first within 5 %, and the least-squares growth under 50 kB a cycle). At the end, the
// cache database and its log on disk beside the text of the caches they hold (goal: at most 1.5
// times).
//
//   QT_QPA_PLATFORM=offscreen build/benchmarks/sign_in_cycles_benchmark [cycles] [sales]
// With MERCHANT_BENCH_SMAPS_DIR=<folder>, the process's memory map is kept there before the first
// sign-in and at each cycle, signed in and out (keepMemoryMap).
#include "app/data/local_cache_store.h"
#include "app/data/sqlite/sqlite_database.h"
#include "app/data/storage_keys.h"
#include "app/data/preference_store.h"
#include "app/main/root_view.h"
#include "app/main/root_holders.h"
#include "app/main/root_registry.h"
#include "app/main/app_startup.h"
#include "app/main/memory_settings.h"
#include "app/utils/locale_format.h"
#include "app/presentation/components/pos_sell_product_tile.h"
#include "app/presentation/navigation/navigator.h"
#include "app/presentation/screens/history/all_sales.h"
#include "app/presentation/screens/history/sale_history_screen.h"
#include "app/presentation/screens/history/sale_list_model.h"
#include "app/data/today_sales_cache_store.h"
#include "app/presentation/screens/selling/sell_products_screen.h"
#include "app/presentation/screens/selling/sell_products_screen_state.h"
#include "app/presentation/screens/shell/main_screen.h"
#include "app/presentation/state/connectivity_cubit.h"
#include "app/presentation/state/pos_catalogue.h"
#include "app/presentation/state/session_memory.h"
#include "app/utils/globals.h"
#include "app/utils/image_cache.h"
#include "app/data/offline_data_manager.h"
#include "benchmarks/support/durable_queue_insert.h"
#include "benchmarks/support/grocery_catalogue.h"
#include "benchmarks/support/loopback_sales_backend.h"
#include "benchmarks/support/median.h"
#include "benchmarks/support/offline_session.h"
#include "benchmarks/support/resident_memory.h"
#include "support/app_root.h"
#include "app/data/signed_in_session.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include <qcoro/qcorotask.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {

constexpr int kProducts = 20000;

void settle(const std::function<bool()>& done, int atMostMs = 60000)
{
    QElapsedTimer waited;
    waited.start();
    while (!done() && waited.elapsed() < atMostMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// Lets started work end: what was let go is deleted (this loop is not the event loop that
// would), then a few hundred milliseconds of events, long enough for the freed memory to be given
// back after a sign-out.
void letItRest()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    settle([] { return false; }, 600);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// With MERCHANT_BENCH_SMAPS_DIR set, a copy of the process's memory map with each mapping's
// resident pages (/proc/self/smaps, Linux) is kept there under `name`, to see which mappings
// differ from one cycle to the next.
void keepMemoryMap(const QString& name)
{
    const QString folder = qEnvironmentVariable("MERCHANT_BENCH_SMAPS_DIR");
    if (folder.isEmpty())
        return;
    QFile map(QStringLiteral("/proc/self/smaps"));
    QFile copy(QDir(folder).filePath(name));
    if (map.open(QIODevice::ReadOnly) && copy.open(QIODevice::WriteOnly | QIODevice::Truncate))
        copy.write(map.readAll());
#if defined(__GLIBC__)
    // Beside it, the allocator's own account of each arena (in use, kept free, mapped).
    if (FILE* arenas = std::fopen(QFile::encodeName(QDir(folder).filePath(name + QStringLiteral(".malloc.xml"))).constData(), "w")) {
        malloc_info(0, arenas);
        std::fclose(arenas);
    }
#endif
}

int tabIndex(MainScreen& main, TabScreen screen)
{
    for (int i = 0; i < int(main.tabs().size()); ++i)
        if (main.tabs()[size_t(i)].screen == screen)
            return i;
    std::fprintf(stderr, "no such tab\n");
    std::exit(1);
}

// The highest resident sets while the history opened: until its rows showed, and from then until
// the day's copy was written (-1 where the system does not say).
struct OpenPeaks {
    long untilRowsKb = -1;
    long afterRowsKb = -1;
};

// Opens the history tab and waits for its `sales` rows and for the day's copy written.
OpenPeaks openHistory(MainScreen& screen, int sales)
{
    OpenPeaks peaks;
    const bool peakKnown = bench::resetPeakResident();
    const QPointer<MainScreen> main(&screen);
    settle([&] { return !main || main->versionChecked(); });
    if (!main) {
        std::fprintf(stderr, "the main screen went before its history was opened\n");
        std::exit(1);
    }
    main->selectTab(tabIndex(*main, TabScreen::saleHistory));
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    QElapsedTimer waited;
    waited.start();
    const auto list = [&]() -> AllSales* {
        auto* history = main ? qobject_cast<SaleHistoryScreen*>(main->currentTab()) : nullptr;
        return history ? history->allSales() : nullptr;
    };
    settle([&] { return !main || (list() && list()->model()->rowCount() >= sales); });
    if (peakKnown) {
        peaks.untilRowsKb = bench::peakResidentKb();
        bench::resetPeakResident();
    }
    settle([&] { return !main || (list() && !list()->isLoading()); });
    if (!main) {
        std::fprintf(stderr, "the main screen went while its history was opened\n");
        std::exit(1);
    }
    // The day's copy is of today from the second cycle on: the save of this cycle is waited for.
    settle([&] {
        return TodaySalesCacheStore::savesUnderWay() == 0
               && QCoro::waitFor(LocalCacheStore::instance().read(QString::fromLatin1(StorageKeys::todaySalesCacheDateV2))).toString()
                      == today;
    });
    if (waited.elapsed() >= 60000)
        std::fprintf(stderr, "warning: the history's rows or the day's copy did not come within a minute\n");
    if (peakKnown)
        peaks.afterRowsKb = bench::peakResidentKb();
    return peaks;
}

// The cache database and its log on disk, and the length of the texts of the caches it holds.
struct CacheDisk {
    qint64 databaseBytes = 0;
    qint64 logBytes = 0;
    qint64 textBytes = 0;
};

// The growth of a resident set over the cycles: the slope of its least-squares line, kB a cycle.
double slopeKbPerCycle(const std::vector<long>& kb)
{
    const double n = double(kb.size());
    if (kb.size() < 2)
        return 0;
    double sumX = 0, sumY = 0, sumXY = 0, sumXX = 0;
    for (size_t i = 0; i < kb.size(); ++i) {
        sumX += double(i);
        sumY += double(kb[i]);
        sumXY += double(i) * double(kb[i]);
        sumXX += double(i) * double(i);
    }
    return (n * sumXY - sumX * sumY) / (n * sumXX - sumX * sumX);
}

CacheDisk cacheDisk()
{
    const QString path = LocalCacheStore::instance().databasePath();
    CacheDisk disk;
    disk.databaseBytes = QFileInfo(path).size();
    disk.logBytes = QFileInfo(path + QStringLiteral("-wal")).size();
    SqliteDatabase db = SqliteDatabase::open(path, SqliteDatabase::Mode::ReadOnly);
    SqliteStatement sum = db.prepare("SELECT (SELECT total(length(CAST(content AS BLOB))) FROM local_caches)"
                                     " + (SELECT total(length(content)) FROM local_cache_texts)");
    if (sum.step())
        disk.textBytes = sum.columnInt(0);
    return disk;
}

} // namespace

int main(int argc, char** argv)
{
    QStandardPaths::setTestModeEnabled(true); // nothing is written into the user's own folders
    if (bench::isBackendStart(argc, argv))
        return bench::serveInAProcess(argc, argv);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int cycles = argc > 1 ? std::max(2, std::atoi(argv[1])) : 6;
    const int sales = argc > 2 ? std::max(0, std::atoi(argv[2])) : 0;
    const long emptyKb = bench::emptyWindowKb();

    QTemporaryDir folder(QDir(bench::benchFolder()).filePath(QStringLiteral("sign-in-bench-XXXXXX")));
    PreferenceStore::openAt(folder.filePath(QStringLiteral("preferences")));
    LocalCacheStore::openAt(folder.filePath(QStringLiteral("caches")));
    applyMemorySettings(); // as the application starts
    LocaleFormat::prepare(); // as it does once its first frame is shown
    QCoro::waitFor(OfflineDataManager().saveProducts(bench::groceryCatalogue(kProducts)));
    std::unique_ptr<bench::BackendProcess> server;
    if (sales > 0) {
        // The backend runs in a process of its own: what it holds to answer is not counted here.
        bench::useTestHosts();
        server = std::make_unique<bench::BackendProcess>(sales);
        std::printf("history opened at each cycle: %d sales of the day in a reply of %.0f kB (%.2f kB a sale) from a loopback "
                    "backend in a process of its own\n",
                    sales, double(server->bodyBytes()) / 1024, double(server->bodyBytes()) / 1024 / sales);
    } else {
        bench::backendOnAClosedPort();
    }

    bench::NoNetwork noNetwork;
    SimulatedNetwork network;
    auto* registry = new RootRegistry;
    registerRootHolders(*registry, [&] {
        if (sales > 0)
            return std::make_unique<ConnectivityCubit>(network, network, QStringList{});
        return std::make_unique<ConnectivityCubit>(noNetwork, noNetwork, QStringList{});
    });
    RootView root(registry, AppServices{});
    root.resize(1920, 1040);
    root.showMaximized();
    letItRest();
    keepMemoryMap(QStringLiteral("before-sign-in.smaps"));

    std::printf("empty maximised window: %ld kB; catalogue cache: %d products; load average %s\n", emptyKb, kProducts,
                bench::loadAverage().c_str());
    std::printf("%5s  %22s  %22s\n", "cycle", "signed in kB (x empty)", "signed out kB (x empty)");
    std::vector<long> signedIn;
    std::vector<long> historyClosed;
    std::vector<double> historyHeld; // kB a sale above the selling tab
    std::vector<double> peakOfHeld;  // the peak above the selling tab, over what the history holds
    std::vector<long> signedOut;
    std::vector<double> blocks;
    std::vector<double> firstFrames;
    std::vector<double> shown;
    for (int cycle = 1; cycle <= cycles; ++cycle) {
        bench::signInWithoutPrinting();
        // A timer of no interval fires at every turn of the event loop: the longest gap between two
        // firings is the longest block of the UI thread. Blocks that begin and end before any
        // product is known (the main screen's layout, styles and first frame) are reported apart
        // from those from the catalogue's arrival on.
        QTimer turns;
        double longestBlockMs = 0;
        double beforeArrivalBlockMs = 0;
        bool noProductAtLastTurn = true;
        QElapsedTimer sinceLastTurn;
        QObject::connect(&turns, &QTimer::timeout, [&] {
            const bool noProduct = PosCatalogue::instance().products().empty();
            double& longest = noProductAtLastTurn && noProduct ? beforeArrivalBlockMs : longestBlockMs;
            longest = std::max(longest, double(sinceLastTurn.nsecsElapsed()) / 1e6);
            noProductAtLastTurn = noProduct;
            sinceLastTurn.start();
        });
        QElapsedTimer signingIn;
        signingIn.start();
        auto* main = new MainScreen(BeneficiaryType::pos);
        root.navigator().pushAndRemoveAll(main);
        auto* screen = main->findChild<SellProductsScreen*>();
        sinceLastTurn.start();
        turns.start(0);
        settle([&] {
            if (!screen || screen->state().catalogueView().filteredProducts().size() != size_t(kProducts))
                return false;
            for (PosProductGridView* grid : screen->findChildren<PosProductGridView*>())
                if (grid->isVisible() && grid->products().rowCount() > 0)
                    return true;
            return false;
        });
        const double untilShownMs = double(signingIn.nsecsElapsed()) / 1e6;
        turns.stop();
        blocks.push_back(longestBlockMs);
        firstFrames.push_back(beforeArrivalBlockMs);
        shown.push_back(untilShownMs);
        settle([&] { return !screen->state().isLoading(); });
        letItRest();
        const long inKb = bench::residentKb();
        const std::string inBreakdown = bench::residentBreakdown();
        keepMemoryMap(QStringLiteral("cycle-%1-signed-in.smaps").arg(cycle));
        signedIn.push_back(inKb);

        if (sales > 0) {
            const OpenPeaks peaks = openHistory(*main, sales);
            letItRest();
            const long peakKb = std::max(peaks.untilRowsKb, peaks.afterRowsKb);
            const long openKb = bench::residentKb();
            const std::string openBreakdown = bench::residentBreakdown();
            main->selectTab(tabIndex(*main, TabScreen::sellProducts));
            letItRest();
            const long closedKb = bench::residentKb();
            historyClosed.push_back(closedKb);
            historyHeld.push_back(double(openKb - inKb) / sales);
            if (peakKb > 0)
                peakOfHeld.push_back(double(peakKb - inKb) / double(std::max(1L, openKb - inKb)));
            std::printf("       history open: %ld kB (%.2f x, %.2f kB a sale above the selling tab; peak %ld kB, %.2f x what it holds:"
                        " %ld kB until the rows show, %ld kB until the day's copy is written); back on the selling tab: %ld kB\n"
                        "       history open: %s\n",
                        openKb, double(openKb) / double(emptyKb), double(openKb - inKb) / sales, peakKb,
                        peakKb > 0 ? double(peakKb - inKb) / double(std::max(1L, openKb - inKb)) : 0.0, peaks.untilRowsKb,
                        peaks.afterRowsKb, closedKb, openBreakdown.c_str());
            keepMemoryMap(QStringLiteral("cycle-%1-history-closed.smaps").arg(cycle));
        }

        // Signing out as the account tab does: the session and what it kept in memory go.
        SignedInSession::instance().replace(std::nullopt);
        isAuth = false;
        releaseSessionMemory();
        root.navigator().pushAndRemoveAll(new QWidget);
        letItRest();
        const long outKb = bench::residentKb();
        signedOut.push_back(outKb);
        const std::string outBreakdown = bench::residentBreakdown();
        keepMemoryMap(QStringLiteral("cycle-%1-signed-out.smaps").arg(cycle));
        std::printf("%5d  %12ld (%5.2f x)  %12ld (%5.2f x)   longest UI block %.1f ms (before any product: %.1f ms), products shown after %.0f ms\n",
                    cycle, inKb, double(inKb) / double(emptyKb), outKb, double(outKb) / double(emptyKb), longestBlockMs,
                    beforeArrivalBlockMs, untilShownMs);
        std::printf("       signed in:  %s\n       signed out: %s\n", inBreakdown.c_str(), outBreakdown.c_str());
        std::fflush(stdout);
    }
    // One line per goal, printed last: the figure, its baseline, the goal, met or not.
    std::vector<std::string> goals;
    const auto goal = [&goals](bool met, const char* format, auto... values) {
        char line[400];
        std::snprintf(line, sizeof line, format, values...);
        goals.push_back(std::string("  ") + line + ": " + (met ? "met" : "not met"));
    };
    const double growth = double(signedIn.back()) / double(signedIn[1]);
    goal(growth <= 1.05, "signed in, last cycle %ld kB, baseline the second cycle %ld kB: %.3f x, goal at most 1.05 x", signedIn.back(),
         signedIn[1], growth);
    goal(signedIn.back() <= 4 * emptyKb, "signed in, last cycle %ld kB, baseline the empty window %ld kB: %.2f x, goal at most 4 x",
         signedIn.back(), emptyKb, double(signedIn.back()) / double(emptyKb));
    if (sales > 0) {
        const double closedGrowth = double(historyClosed.back()) / double(historyClosed.front());
        const double outGrowth = double(signedOut.back()) / double(signedOut.front());
        goal(closedGrowth <= 1.05 && slopeKbPerCycle(historyClosed) < 50,
             "back on the selling tab after the history, last cycle %ld kB, baseline the first %ld kB: %.3f x, %.1f kB a cycle, goal at "
             "most 1.05 x and under 50 kB a cycle",
             historyClosed.back(), historyClosed.front(), closedGrowth, slopeKbPerCycle(historyClosed));
        goal(outGrowth <= 1.05 && slopeKbPerCycle(signedOut) < 50,
             "signed out, last cycle %ld kB, baseline the first %ld kB: %.3f x, %.1f kB a cycle, goal at most 1.05 x and under 50 kB a cycle",
             signedOut.back(), signedOut.front(), outGrowth, slopeKbPerCycle(signedOut));
        const double held = *std::max_element(historyHeld.begin(), historyHeld.end());
        goal(held <= 3, "history open, most held above the selling tab %.2f kB a sale, baseline the selling tab, goal at most 3 kB a sale",
             held);
        if (!peakOfHeld.empty()) {
            const double peak = *std::max_element(peakOfHeld.begin(), peakOfHeld.end());
            goal(peak <= 2, "history open, highest peak above the selling tab %.2f x, baseline what the history holds, goal at most 2 x", peak);
        }
        const CacheDisk disk = cacheDisk();
        const double ratio = double(disk.databaseBytes + disk.logBytes) / double(std::max<qint64>(1, disk.textBytes));
        goal(ratio <= 1.5, "cache database %.1f MB and its log %.1f MB, baseline %.1f MB of cached text: %.2f x, goal at most 1.5 x",
             double(disk.databaseBytes) / 1e6, double(disk.logBytes) / 1e6, double(disk.textBytes) / 1e6, ratio);
    }
    const double block = bench::median(blocks);
    const double untilShown = bench::median(shown);
    std::printf("longest UI block while the catalogue arrives, median (range): %.1f ms (%.1f-%.1f)\n", block,
                *std::min_element(blocks.begin(), blocks.end()), *std::max_element(blocks.begin(), blocks.end()));
    std::printf("longest UI block before any product was known (the main screen's layout and first frame), median: %.1f ms\n",
                bench::median(firstFrames));
    std::printf("products in the grid after sign-in, median (range): %.0f ms (%.0f-%.0f)\n", untilShown,
                *std::min_element(shown.begin(), shown.end()), *std::max_element(shown.begin(), shown.end()));
    goal(block <= 16, "longest UI block while the catalogue arrives, median %.1f ms, baseline one frame, goal at most 16 ms", block);
    goal(untilShown <= 200, "products in the grid after the main screen, median %.0f ms, baseline the main screen made, goal at most 200 ms",
         untilShown);
    std::printf("\nfigure, baseline, goal (load average %s):\n", bench::loadAverage().c_str());
    for (const std::string& line : goals)
        std::printf("%s\n", line.c_str());
    return 0;
}
