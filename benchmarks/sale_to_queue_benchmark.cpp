// A cash sale on the selling screen, as a seller with the print right makes it on a computer with
// no printer set up (so a receipt follows each sale, and the session's first sale offers the
// printer set-up): the tile, Sell, the payment dialog's entrance over, then the tap on "Cash"
// ("Espèces"), from which the clock runs until the offline queue's real SQLite file holds the
// sale's row and until the next frame that shows the sale made (the dialog gone). The screen is
// offscreen in the application's day theme, 1920 × 1040, its catalogue of 2 000 products read from
// the local cache store. The session's first sale is measured apart from the ones after it (run
// the program again for more first sales). Beside it, in the same run and on the same disk, the bare durable insert
// of one queued sale with the SQLite C API.
//
// Goals: the tap on "Cash" to the durable row within the bare insert + 20 ms (median); the UI
// thread's processor time from the tap to that frame within one frame (16 ms) at every sale, the
// session's first included (the worst one counts); the UI thread never held over 16 ms at once
// from the tap until the after-sale sheets are on screen, nor while the opened screen is idle
// (where it makes the printer set-up sheet unseen, for the first sale to show; the sale waits for
// that at most a second after the opening, as a cashier's first customer does). What one repaint
// of the whole window costs the UI thread is printed too.
//
//   QT_QPA_PLATFORM=offscreen build/benchmarks/sale_to_queue_benchmark [--benchmark_filter=...]
//
// With SALE_BENCH_BLOCKS=1 it also prints, to standard error, each block of the UI thread over a
// frame with its time from the start of the watch, and the times from the tap at which the sale's
// frame and the after-sale sheets were seen.
//
// The files are made in the folder named by MERCHANT_BENCH_DIR (default: the system's temporary
// folder). The screen's backend requests go to a closed port on loopback and fail at once.
#include "app/config/app_colors.h"
#include "app/config/app_themes.h"
#include "app/data/local_storage.h"
#include "app/data/storage_keys.h"
#include "app/presentation/components/active_theme.h"
#include "app/data/local_cache_store.h"
#include "app/data/offline_sales_queue_repository.h"
#include "app/data/preference_store.h"
#include "app/presentation/components/pos_sell_product_tile.h"
#include "app/presentation/navigation/modal_overlay.h"
#include "app/presentation/navigation/navigator.h"
#include "app/presentation/screens/selling/payment_dialog.h"
#include "app/presentation/screens/selling/printer_setup_wizard.h"
#include "app/presentation/screens/selling/sell_catalogue_panel.h"
#include "app/presentation/screens/selling/sell_products_screen.h"
#include "app/presentation/screens/selling/sell_products_screen_state.h"
#include "app/presentation/state/connectivity_cubit.h"
#include "app/presentation/state/pos_cart_manager.h"
#include "app/presentation/state/pos_catalogue.h"
#include "app/presentation/state/pos_offline_cash_sale_cubit.h"
#include "app/presentation/state/pos_taxes.h"
#include "app/utils/clock.h"
#include "app/utils/globals.h"
#include "app/data/offline_data_manager.h"
#include "app/utils/unawaited.h"
#include "benchmarks/support/durable_queue_insert.h"
#include "benchmarks/support/grocery_catalogue.h"
#include "benchmarks/support/median.h"
#include "benchmarks/support/offline_session.h"
#include "benchmarks/support/selling_register.h"
#include "benchmarks/support/resident_memory.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QPointer>
#include <QStandardPaths>
#include <QTimer>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <qcoro/qcorotask.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <memory>
#include <optional>
#include <vector>

namespace {

using Instant = std::chrono::steady_clock::time_point;

constexpr int kProducts = 2000;
// One session a run (its first sale offers the printer set-up): run the program again for more
// first sales.
constexpr int kSessions = 1;
constexpr int kSalesAfterTheFirst = 20;
constexpr double kAllowanceMs = 20;
constexpr double kFrameMs = 16; // of the UI thread's work, and its longest block

double msBetween(Instant from, Instant to)
{
    return std::chrono::duration<double, std::milli>(to - from).count();
}

// The processor time of the calling thread (the UI thread), in ms.
double uiCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// One turn of the event loop that sleeps until an event comes, as the application's own loop
// does: a loop that only polls would count its own spinning as the UI thread's work. A timer
// wakes it every few milliseconds to look again.
void turnTheLoop()
{
    QTimer wake;
    wake.start(2);
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

void settle(const std::function<bool()>& done, const char* what)
{
    QElapsedTimer waited;
    waited.start();
    while (!done() && waited.elapsed() < 30000)
        turnTheLoop();
    if (!done()) {
        std::fprintf(stderr, "%s: not within 30 s\n", what);
        std::abort();
    }
}

void waitFor(int ms)
{
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < ms)
        turnTheLoop();
}

void clickCentre(QWidget* widget, QPoint at)
{
    QMouseEvent press(QEvent::MouseButtonPress, at, widget->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, widget->mapToGlobal(at), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &release);
}

void click(QAbstractButton* button)
{
    clickCentre(button, button->rect().center());
}

// The tap on "Cash" on its own frame, so that a profile (perf record --call-graph dwarf) groups
// the UI thread's samples of it under this name.
[[gnu::noinline]] void pressCash(QAbstractButton* cash)
{
    click(cash);
    asm volatile("" ::: "memory");
}

// Watches the window from the tap on: the frames it draws (a window's frame is drawn and flushed
// while it handles its update request) and the UI thread's longest time away from its event loop
// (a timer of 1 ms: the gap between two of its firings, less its interval).
class WindowWatch final : public QObject {
public:
    explicit WindowWatch(QWidget* window) : m_window(window)
    {
        window->installEventFilter(this);
        m_turns.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_turns, &QTimer::timeout, [this] {
            const Instant now = std::chrono::steady_clock::now();
            const double block = msBetween(m_lastTurn, now) - 1;
            m_longestBlockMs = std::max(m_longestBlockMs, block);
            if (block > kFrameMs && qEnvironmentVariableIsSet("SALE_BENCH_BLOCKS"))
                std::fprintf(stderr, "  block of %.1f ms from %.1f ms after the watch began\n", block, msBetween(m_started, m_lastTurn));
            m_lastTurn = now;
        });
    }
    void start()
    {
        m_frames.clear();
        m_longestBlockMs = 0;
        m_lastTurn = std::chrono::steady_clock::now();
        m_started = m_lastTurn;
        m_turns.start(1);
    }
    void stop() { m_turns.stop(); }
    // The frames drawn since start(): when each was done, and the UI thread's time by then.
    struct Frame {
        Instant at;
        double cpuMs;
    };
    const std::vector<Frame>& frames() const { return m_frames; }
    double longestBlockMs() const { return m_longestBlockMs; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_window && event->type() == QEvent::UpdateRequest && m_turns.isActive()) {
            QTimer::singleShot(0, this, [this] { m_frames.push_back({std::chrono::steady_clock::now(), uiCpuMs()}); });
        }
        return false;
    }

private:
    QWidget* m_window;
    QTimer m_turns;
    Instant m_lastTurn;
    Instant m_started;
    double m_longestBlockMs = 0;
    std::vector<Frame> m_frames;
};

// The selling screen on its navigator, over a queue file, a preference store and a cache store
// of its own.
class Counter {
public:
    explicit Counter(const QString& folder)
        : m_repository(OfflineSalesQueueRepository::Locations{QDir(folder).filePath(QStringLiteral("queue")), {}})
        , m_queue(m_repository)
        , m_connectivity(m_network, m_network, QStringList{})
        , m_watch(&m_navigator)
    {
        QCoro::waitFor(OfflineDataManager().saveProducts(bench::groceryCatalogue(kProducts)));
        QCoro::waitFor(m_queue.init());
        QCoro::waitFor(m_connectivity.init());
        m_navigator.resize(1920, 1040);
        m_navigator.show();
        QObject::connect(&m_queue, &CubitBase::stateChanged, &m_queue, [this] {
            if (!m_rowAt && durableRows() > m_durableBefore)
                m_rowAt = std::chrono::steady_clock::now();
        });
    }

    // A new session: a new selling screen, the printer set-up not yet offered nor declined.
    void openSession()
    {
        QCoro::waitFor(LocalStorage(StorageKeys::printerSetupWizardDismissed).removeData());
        auto* screen = new SellProductsScreen(m_sells.owners(), Clock::system(), &m_carts);
        screen->state().setSaleParts({.queue = &m_queue, .connectivity = &m_connectivity});
        m_navigator.pushAndRemoveAll(screen);
        m_screen = screen;
        settle([this] { return PosCatalogue::instance().products().size() == size_t(kProducts) && !m_screen->state().isLoading(); },
               "the selling screen with its catalogue");
        // Selling is open and the merchant's taxes are known (none), as after a start with a network.
        PosTaxes::instance().take({});
        // The start-up's first frame and its requests, then the after-sale sheet made unseen
        // while the screen is idle (at most a second): the UI thread's longest block meanwhile.
        m_watch.start();
        waitFor(200);
        settle([this] { return madeAhead() != nullptr || waitedSinceOpening(1000); }, "the screen idle");
        waitFor(100);
        m_watch.stop();
        m_idleBlocksMs.push_back(m_watch.longestBlockMs());
        m_setupMadeAhead = madeAhead();
    }
    // The UI thread's longest block in the idle time after each opening.
    const std::vector<double>& idleBlocksMs() const { return m_idleBlocksMs; }

    struct Sale {
        double rowMs = 0;         // the tap on "Cash" to the durable row
        double frameMs = 0;       // the tap on "Cash" to the frame that shows the sale made
        double uiCpuMs = 0;       // the UI thread's processor time over the same span
        double longestBlockMs = 0; // the UI thread's longest block until the after-sale sheets show
        double sheetsMs = 0;      // the tap to the after-sale sheets shown
    };

    // One sale at the cashier's pace: "Cash" is pressed once the payment dialog's entrance is over.
    Sale sellOne()
    {
        m_durableBefore = durableRows();
        m_rowAt.reset();
        PosProductGridView* grid = m_screen->catalogue()->grid();
        clickCentre(grid->viewport(), grid->visualRect(grid->model()->index(0, 0)).center());
        click(m_screen->findChild<QAbstractButton*>(QStringLiteral("sellButton")));
        settle([this] { return find(QStringLiteral("paymentCash")) != nullptr; }, "the payment dialog");
        settle([this] {
            auto* dialog = m_navigator.findChild<PaymentDialog*>();
            auto* overlay = dialog ? qobject_cast<ModalOverlay*>(dialog->parentWidget()) : nullptr;
            return overlay && overlay->isVisible() && !overlay->isEntering();
        }, "the dialog's entrance");
        waitFor(50); // its last frame painted
        const bool offersSetUp = !m_screen->state().printers().setupOffered();
        if (offersSetUp)
            m_offeredMadeAhead = m_setupMadeAhead && m_setupMadeAhead == madeAhead();
        m_watch.start();
        const Instant tapped = std::chrono::steady_clock::now();
        const double cpuAtTap = uiCpuMs();
        pressCash(find(QStringLiteral("paymentCash")));
        // The frame that shows the sale made: the first one drawn once the dialog is gone and the
        // row is durable.
        std::optional<WindowWatch::Frame> shown;
        settle([&] {
            if (!m_rowAt || shownDialog())
                return false;
            for (const WindowWatch::Frame& frame : m_watch.frames())
                if (frame.at >= *m_rowAt) {
                    shown = frame;
                    return true;
                }
            return false;
        }, "the frame after the sale");
        // The after-sale sheets: the printer set-up at the session's first sale, then the sheet
        // that says no printer is set up.
        const auto mark = [&](const char* what) {
            if (qEnvironmentVariableIsSet("SALE_BENCH_BLOCKS"))
                std::fprintf(stderr, "  %s at %.1f ms\n", what, msBetween(tapped, std::chrono::steady_clock::now()));
        };
        mark("the sale's frame seen");
        settle([&] { return offersSetUp ? wizard() != nullptr : m_screen->state().printerSheet().shown(); }, "the after-sale sheet");
        mark("the first after-sale sheet seen");
        if (offersSetUp) {
            waitFor(100); // its first frame
            const Instant sheets = std::chrono::steady_clock::now();
            mark("\"Later\" pressed");
            click(wizard()->findChild<QAbstractButton*>(QStringLiteral("printerWizardLater")));
            settle([&] { return m_screen->state().printerSheet().shown(); }, "the sheet after the set-up");
            mark("the printer sheet seen");
            m_lastSheetsAt = sheets;
        } else {
            m_lastSheetsAt = std::chrono::steady_clock::now();
        }
        waitFor(100); // its first frame
        m_watch.stop();
        Sale sale;
        sale.rowMs = msBetween(tapped, *m_rowAt);
        sale.frameMs = msBetween(tapped, shown->at);
        sale.uiCpuMs = shown->cpuMs - cpuAtTap;
        sale.longestBlockMs = m_watch.longestBlockMs();
        sale.sheetsMs = msBetween(tapped, m_lastSheetsAt);
        // The sheet goes and the screen is ready for the next customer.
        m_screen->state().setState([this] { m_screen->state().printerSheet().hide(); });
        settle([this] {
            return !m_screen->state().paymentProgress().isSubmitting() && !shownDialog() && m_carts.activeCart().products().empty()
                   && !m_screen->state().printerSheet().shown();
        }, "the screen after the sale");
        waitFor(50);
        return sale;
    }

    // The UI thread's processor time of each repaint of the whole window, `times` over, the cart
    // holding one line: what the window costs when the payment dialog and its barrier go.
    std::vector<double> wholeWindowRepaints(int times)
    {
        if (m_carts.activeCart().products().empty()) {
            PosProductGridView* grid = m_screen->catalogue()->grid();
            clickCentre(grid->viewport(), grid->visualRect(grid->model()->index(0, 0)).center());
        }
        waitFor(500); // the line's entrance over
        std::vector<double> repaints;
        for (int i = 0; i < times; ++i) {
            const double before = uiCpuMs();
            m_navigator.repaint();
            repaints.push_back(uiCpuMs() - before);
        }
        return repaints;
    }

private:
    int durableRows() const
    {
        int count = 0;
        for (const rec::Json& entry : m_queue.state()) {
            const auto id = entry.find(PosOfflineCashSaleCubit::queueIdKey);
            if (id != entry.end() && id->is_number_integer() && id->get<qint64>() > 0)
                ++count;
        }
        return count;
    }
    // The payment dialog on screen (the screen keeps it, hidden, between sales).
    bool shownDialog() const
    {
        for (const PaymentDialog* dialog : m_navigator.findChildren<PaymentDialog*>()) {
            if (dialog->isVisible())
                return true;
        }
        return false;
    }
    // The set-up sheet made ahead, not shown yet.
    QWidget* madeAhead() const
    {
        auto* sheet = m_navigator.findChild<PrinterSetupWizardSheet*>();
        return sheet && !sheet->isVisible() ? sheet : nullptr;
    }
    bool waitedSinceOpening(int ms)
    {
        if (!m_opened.isValid())
            m_opened.start();
        if (m_opened.elapsed() < ms)
            return false;
        m_opened.invalidate();
        return true;
    }
    QWidget* wizard() const
    {
        auto* sheet = m_navigator.findChild<PrinterSetupWizardSheet*>();
        return sheet && sheet->isVisible() ? sheet : nullptr;
    }
    QAbstractButton* find(const QString& name) const
    {
        QAbstractButton* button = m_navigator.findChild<QAbstractButton*>(name);
        return button && button->isVisible() ? button : nullptr;
    }

    SellingRegister m_sells; // selling is open
    bench::NoNetwork m_network; // the sales stay in the queue
    OfflineSalesQueueRepository m_repository;
    PosOfflineCashSaleCubit m_queue;
    ConnectivityCubit m_connectivity;
    PosCartManager m_carts;
    Navigator m_navigator;
    WindowWatch m_watch;
    QPointer<SellProductsScreen> m_screen;
    int m_durableBefore = 0;
    std::optional<Instant> m_rowAt;
    Instant m_lastSheetsAt;
    std::vector<double> m_idleBlocksMs;
    QElapsedTimer m_opened;
    QPointer<QWidget> m_setupMadeAhead;

public:
    // Whether the set-up sheet offered at the last first sale was the one made ahead.
    bool m_offeredMadeAhead = false;
};

std::unique_ptr<QTemporaryDir> g_folder;
std::unique_ptr<Counter> g_counter;
std::vector<Counter::Sale> g_firstSales;
std::vector<Counter::Sale> g_laterSales;
std::vector<double> g_insertMs;
std::vector<double> g_repaintCpuMs;

void BM_CashSaleInANewSession(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        g_counter->openSession();
        state.ResumeTiming();
        const Counter::Sale first = g_counter->sellOne();
        g_firstSales.push_back(first);
        for (int i = 0; i < kSalesAfterTheFirst; ++i)
            g_laterSales.push_back(g_counter->sellOne());
        state.SetIterationTime(first.rowMs / 1000.0);
    }
}
BENCHMARK(BM_CashSaleInANewSession)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(kSessions);

void BM_BareDurableInsert(benchmark::State& state)
{
    bench::BareQueueFile file(g_folder->filePath(QStringLiteral("bare.db")));
    int number = 0;
    for (auto _ : state) {
        const QByteArray payload = rec::dumpUtf8(bench::realisticSale(++number));
        const Instant start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(file.insert(payload));
        const double ms = msBetween(start, std::chrono::steady_clock::now());
        g_insertMs.push_back(ms);
        state.SetIterationTime(ms / 1000.0);
    }
}
BENCHMARK(BM_BareDurableInsert)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(kSessions * (1 + kSalesAfterTheFirst));

void BM_WholeWindowRepaint(benchmark::State& state)
{
    for (auto _ : state) {
        const std::vector<double> repaints = g_counter->wholeWindowRepaints(100);
        g_repaintCpuMs.insert(g_repaintCpuMs.end(), repaints.begin(), repaints.end());
        state.SetIterationTime(bench::median(repaints) / 1000.0);
    }
}
BENCHMARK(BM_WholeWindowRepaint)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

double medianOf(const std::vector<Counter::Sale>& sales, double Counter::Sale::*figure)
{
    std::vector<double> values;
    for (const Counter::Sale& one : sales)
        values.push_back(one.*figure);
    return bench::median(values);
}

double mostOf(const std::vector<Counter::Sale>& sales, double Counter::Sale::*figure)
{
    double most = 0;
    for (const Counter::Sale& one : sales)
        most = std::max(most, one.*figure);
    return most;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QStandardPaths::setTestModeEnabled(true); // nothing is written into the user's own folders
    QApplication app(argc, argv);
    // The application's day look, style sheet included, as a merchant sees the screen.
    const AppTheme theme = AppThemes::day(appColor);
    setActiveTheme(theme);
    theme.apply(app);
    g_folder = std::make_unique<QTemporaryDir>(QDir(bench::benchFolder()).filePath(QStringLiteral("sale-bench-XXXXXX")));
    PreferenceStore::openAt(g_folder->filePath(QStringLiteral("preferences")));
    LocalCacheStore::openAt(g_folder->filePath(QStringLiteral("caches")));
    bench::backendOnAClosedPort();
    bench::signInWithPrinting();
    g_counter = std::make_unique<Counter>(g_folder->path());

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    std::vector<Counter::Sale> all = g_firstSales;
    all.insert(all.end(), g_laterSales.begin(), g_laterSales.end());
    const double insert = bench::median(g_insertMs);
    for (const auto& [kind, sales] : {std::pair{"first sale of a session", &g_firstSales}, std::pair{"later sale", &g_laterSales}}) {
        if (sales->empty())
            continue;
        std::printf("%s, median (most) of %zu: \"Cash\" -> durable row %.2f ms (%.2f); -> frame %.2f ms (%.2f); UI work until the "
                    "frame %.2f ms (%.2f); longest UI block until the after-sale sheets %.2f ms (%.2f); sheets after %.0f ms\n",
                    kind, sales->size(), medianOf(*sales, &Counter::Sale::rowMs), mostOf(*sales, &Counter::Sale::rowMs),
                    medianOf(*sales, &Counter::Sale::frameMs), mostOf(*sales, &Counter::Sale::frameMs),
                    medianOf(*sales, &Counter::Sale::uiCpuMs), mostOf(*sales, &Counter::Sale::uiCpuMs),
                    medianOf(*sales, &Counter::Sale::longestBlockMs), mostOf(*sales, &Counter::Sale::longestBlockMs),
                    medianOf(*sales, &Counter::Sale::sheetsMs));
    }
    std::printf("bare durable insert, median: %.2f ms over %zu inserts\n", insert, g_insertMs.size());
    std::printf("the printer set-up sheet shown at the first sale was %s\n",
                g_counter->m_offeredMadeAhead ? "made ahead, while the screen was idle" : "made at the sale");
    if (!g_repaintCpuMs.empty())
        std::printf("one repaint of the whole window with a cart line, the UI thread's processor time, median: %.2f ms over %zu "
                    "repaints\n",
                    bench::median(g_repaintCpuMs), g_repaintCpuMs.size());
    if (!all.empty()) {
        const double row = medianOf(all, &Counter::Sale::rowMs);
        const double work = mostOf(all, &Counter::Sale::uiCpuMs);
        const double block = mostOf(all, &Counter::Sale::longestBlockMs);
        std::printf("\nfigure, baseline, goal (load average %s):\n", bench::loadAverage().c_str());
        std::printf("  \"Cash\" -> durable row, median %.2f ms, baseline bare insert %.2f ms, goal at most the insert + %.0f ms = %.2f ms: %s\n",
                    row, insert, kAllowanceMs, insert + kAllowanceMs, row <= insert + kAllowanceMs ? "met" : "not met");
        std::printf("  UI work from \"Cash\" to the frame, worst of %zu sales %.2f ms, baseline one frame, goal at most %.0f ms: %s\n",
                    all.size(), work, kFrameMs, work <= kFrameMs ? "met" : "not met");
        std::printf("  longest UI block from \"Cash\" to the after-sale sheets, worst %.2f ms, baseline one frame, goal at most %.0f ms: "
                    "%s\n",
                    block, kFrameMs, block <= kFrameMs ? "met" : "not met");
        const double idle = *std::max_element(g_counter->idleBlocksMs().begin(), g_counter->idleBlocksMs().end());
        std::printf("  longest UI block after the screen opened (the tail of its start-up, the after-sale sheet made unseen), %.2f "
                    "ms, baseline one frame, goal at most %.0f ms: %s\n",
                    idle, kFrameMs, idle <= kFrameMs ? "met" : "not met");
    }
    std::fflush(stdout);
    g_counter.reset();
    return 0;
}
