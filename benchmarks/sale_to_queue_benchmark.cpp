// A cash sale on the selling screen, from the click on a product's tile to the sale durable in the
// offline queue: the tile, Sell, "Cash" in the payment dialog, the clock stopped when the queue's
// real SQLite file holds the sale's row. The screen is offscreen in the application's day theme,
// its catalogue of 2 000 products read from the local cache store, for a seller without
// the print right (no receipt is laid out). Beside it, in the same run and on the same disk, the
// bare durable insert of one queued sale with the SQLite C API. Goals: median per sale <= median
// bare insert + 20 ms, and at most 16 ms of the UI thread's processor time a sale (the screen is
// held no longer than a frame): its share of each step is printed too, and what one repaint of
// the whole window costs the UI thread (the larger part of the step after "Cash").
//
//   QT_QPA_PLATFORM=offscreen build/benchmarks/sale_to_queue_benchmark
//
// The files are made in the folder named by MERCHANT_BENCH_DIR (default: the system's temporary
// folder). The screen's backend requests go to a closed port on loopback and fail at once.
#include "app/config/app_colors.h"
#include "app/config/app_themes.h"
#include "app/presentation/components/active_theme.h"
#include "app/data/local_cache_store.h"
#include "app/data/offline_sales_queue_repository.h"
#include "app/data/preference_store.h"
#include "app/presentation/components/pos_sell_product_tile.h"
#include "app/presentation/navigation/modal_overlay.h"
#include "app/presentation/navigation/navigator.h"
#include "app/presentation/screens/selling/payment_dialog.h"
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
#include <QStandardPaths>
#include <QTimer>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <qcoro/qcorotask.h>

#include <chrono>
#include <ctime>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

using Instant = std::chrono::steady_clock::time_point;

constexpr int kProducts = 2000;
constexpr int kSales = 40;
constexpr double kAllowanceMs = 20;
constexpr double kUiGoalMs = 16; // of the UI thread's processor time a sale

// One turn of the event loop that sleeps until an event comes, as the application's own loop
// does: a loop that only polls would count its own spinning as the UI thread's work. A timer
// wakes it every few milliseconds to look again.
void turnTheLoop()
{
    QTimer wake;
    wake.start(2);
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

void settle(const std::function<bool()>& done)
{
    QElapsedTimer waited;
    waited.start();
    while (!done() && waited.elapsed() < 30000)
        turnTheLoop();
    if (!done()) {
        std::fprintf(stderr, "the screen did not get there within 30 s\n");
        std::abort();
    }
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

// The Sell step on its own frame, so that a profile (perf record --call-graph dwarf) groups the
// UI thread's samples of it under this name.
[[gnu::noinline]] void pressSell(QAbstractButton* sell)
{
    click(sell);
    asm volatile("" ::: "memory");
}

// The selling screen on its navigator, over a queue file, a preference store and a cache store
// of its own.
class Counter {
public:
    explicit Counter(const QString& folder)
        : m_repository(OfflineSalesQueueRepository::Locations{QDir(folder).filePath(QStringLiteral("queue")), {}})
        , m_queue(m_repository)
        , m_connectivity(m_network, m_network, QStringList{})
    {
        QCoro::waitFor(OfflineDataManager().saveProducts(bench::groceryCatalogue(kProducts)));
        QCoro::waitFor(m_queue.init());
        QCoro::waitFor(m_connectivity.init());
        m_navigator.resize(1920, 1040);
        m_navigator.show();
        m_screen = new SellProductsScreen(Clock::system(), &m_carts);
        m_screen->state().setSaleParts({.queue = &m_queue, .connectivity = &m_connectivity});
        unawaited(m_navigator.push(m_screen));
        settle([this] { return PosCatalogue::instance().products().size() == size_t(kProducts) && !m_screen->state().isLoading(); });
        // Selling is open and the merchant's taxes are known (none), as after a start with a network.
        PosTaxes::instance().take({});
        waitAtMost([] { return false; }, 200); // the start-up's first frame and its requests
        QObject::connect(&m_queue, &CubitBase::stateChanged, &m_queue, [this] {
            if (!m_stopped && durableRows() > m_durableBefore) {
                m_stopped = true;
                m_end = std::chrono::steady_clock::now();
                m_endCpuMs = uiCpuMs();
            }
        });
    }

    struct Sale {
        double ms = 0;        // from the tile's click to the durable row
        double dialogMs = 0;  // of which until the payment dialog shows
        double uiCpuMs = 0;   // the UI thread's processor time over the same span
        // The UI thread's processor time of each step: the tile's click, Sell, the dialog shown,
        // "Cash", and from there to the durable row.
        double tileCpuMs = 0, sellCpuMs = 0, dialogCpuMs = 0, cashCpuMs = 0, afterCpuMs = 0;
        // With the cashier's pace: the UI thread's processor time from Sell until the payment
        // dialog's entrance (the barrier's fade) is over, "Cash" pressed only then.
        double entranceCpuMs = 0;
    };

    // One sale; at the cashier's pace, "Cash" is pressed once the dialog's entrance is over.
    Sale sellOne(bool cashiersPace = false)
    {
        m_durableBefore = durableRows();
        m_stopped = false;
        PosProductGridView* grid = m_screen->catalogue()->grid();
        const QRect tile = grid->visualRect(grid->model()->index(0, 0));
        const Instant start = std::chrono::steady_clock::now();
        const double cpu0 = uiCpuMs();
        clickCentre(grid->viewport(), tile.center());
        const double cpu1 = uiCpuMs();
        pressSell(m_screen->findChild<QAbstractButton*>(QStringLiteral("sellButton")));
        const double cpu2 = uiCpuMs();
        settle([this] { return find(QStringLiteral("paymentCash")) != nullptr; });
        const Instant dialogShown = std::chrono::steady_clock::now();
        double entranceCpuMs = 0;
        if (cashiersPace) {
            settle([this] {
                auto* overlay = m_navigator.findChild<ModalOverlay*>();
                return overlay && !overlay->isEntering();
            });
            waitAtMost([] { return false; }, 50); // the last frame painted
            entranceCpuMs = uiCpuMs() - cpu1;
        }
        const double cpu3 = uiCpuMs();
        click(find(QStringLiteral("paymentCash")));
        const double cpu4 = uiCpuMs();
        settle([this] { return m_stopped; });
        const double cpu5 = m_endCpuMs;
        Sale sale;
        sale.ms = std::chrono::duration<double, std::milli>(m_end - start).count();
        sale.dialogMs = std::chrono::duration<double, std::milli>(dialogShown - start).count();
        sale.uiCpuMs = cpu5 - cpu0;
        sale.tileCpuMs = cpu1 - cpu0;
        sale.sellCpuMs = cpu2 - cpu1;
        sale.dialogCpuMs = cpu3 - cpu2;
        sale.cashCpuMs = cpu4 - cpu3;
        sale.afterCpuMs = cpu5 - cpu4;
        sale.entranceCpuMs = entranceCpuMs;
        // The end of the sale (the cart emptied, the dialog gone) is not part of the figure.
        settle([this] {
            return !m_screen->state().paymentProgress().isSubmitting() && !shownDialog()
                && m_carts.activeCart().products().empty();
        });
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
        waitAtMost([] { return false; }, 500); // the line's entrance over
        std::vector<double> repaints;
        for (int i = 0; i < times; ++i) {
            const double before = uiCpuMs();
            m_navigator.repaint();
            repaints.push_back(uiCpuMs() - before);
        }
        return repaints;
    }

private:
    // The processor time of the calling thread (the UI thread), in ms.
    static double uiCpuMs()
    {
        timespec now{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
    }
    static void waitAtMost(const std::function<bool()>& done, int forMs)
    {
        QElapsedTimer waited;
        waited.start();
        while (!done() && waited.elapsed() < forMs)
            turnTheLoop();
    }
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
    SellProductsScreen* m_screen = nullptr;
    int m_durableBefore = 0;
    bool m_stopped = false;
    Instant m_end;
    double m_endCpuMs = 0;
};

std::unique_ptr<QTemporaryDir> g_folder;
std::unique_ptr<Counter> g_counter;
std::vector<double> g_saleMs;
std::vector<double> g_dialogMs;
std::vector<Counter::Sale> g_sales;
std::vector<double> g_insertMs;
std::vector<double> g_entranceCpuMs;

void BM_SaleToDurableQueueRow(benchmark::State& state)
{
    for (auto _ : state) {
        const Counter::Sale sale = g_counter->sellOne();
        g_saleMs.push_back(sale.ms);
        g_dialogMs.push_back(sale.dialogMs);
        g_sales.push_back(sale);
        state.SetIterationTime(sale.ms / 1000.0);
    }
}
BENCHMARK(BM_SaleToDurableQueueRow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(kSales);

constexpr int kPacedSales = 10;

void BM_SaleAtTheCashiersPace(benchmark::State& state)
{
    for (auto _ : state) {
        const Counter::Sale sale = g_counter->sellOne(true);
        g_entranceCpuMs.push_back(sale.entranceCpuMs);
        state.SetIterationTime(sale.entranceCpuMs / 1000.0);
    }
}
BENCHMARK(BM_SaleAtTheCashiersPace)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(kPacedSales);

void BM_BareDurableInsert(benchmark::State& state)
{
    bench::BareQueueFile file(g_folder->filePath(QStringLiteral("bare.db")));
    int number = 0;
    for (auto _ : state) {
        const QByteArray payload = rec::dumpUtf8(bench::realisticSale(++number));
        const Instant start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(file.insert(payload));
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        g_insertMs.push_back(ms);
        state.SetIterationTime(ms / 1000.0);
    }
}
BENCHMARK(BM_BareDurableInsert)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(kSales);

std::vector<double> g_repaintCpuMs;

void BM_WholeWindowRepaint(benchmark::State& state)
{
    for (auto _ : state) {
        const std::vector<double> repaints = g_counter->wholeWindowRepaints(100);
        g_repaintCpuMs.insert(g_repaintCpuMs.end(), repaints.begin(), repaints.end());
        state.SetIterationTime(bench::median(repaints) / 1000.0);
    }
}
BENCHMARK(BM_WholeWindowRepaint)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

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
    bench::signInWithoutPrinting();
    g_counter = std::make_unique<Counter>(g_folder->path());

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    const double sale = bench::median(g_saleMs);
    const double insert = bench::median(g_insertMs);
    std::printf("median sale, tile to durable queue row: %.2f ms over %zu sales (%.2f ms of it until the payment "
                "dialog shows)\n",
                sale, g_saleMs.size(), bench::median(g_dialogMs));
    std::printf("median bare durable insert: %.2f ms over %zu inserts\n", insert, g_insertMs.size());
    const auto medianOf = [](double Counter::Sale::*figure) {
        std::vector<double> values;
        for (const Counter::Sale& one : g_sales)
            values.push_back(one.*figure);
        return bench::median(values);
    };
    const double uiCpu = medianOf(&Counter::Sale::uiCpuMs);
    std::printf("UI thread's processor time a sale, median: %.2f ms (the tile %.2f, Sell %.2f, until the dialog shows %.2f, "
                "\"Cash\" %.2f, then until the durable row %.2f)\n",
                uiCpu, medianOf(&Counter::Sale::tileCpuMs), medianOf(&Counter::Sale::sellCpuMs), medianOf(&Counter::Sale::dialogCpuMs),
                medianOf(&Counter::Sale::cashCpuMs), medianOf(&Counter::Sale::afterCpuMs));
    if (!g_entranceCpuMs.empty())
        std::printf("at the cashier's pace, the UI thread's processor time from Sell to the payment dialog's entrance over (its "
                    "fade), median: %.2f ms over %zu sales\n",
                    bench::median(g_entranceCpuMs), g_entranceCpuMs.size());
    if (!g_repaintCpuMs.empty())
        std::printf("one repaint of the whole window with a cart line, the UI thread's processor time, median: %.2f ms over %zu "
                    "repaints\n",
                    bench::median(g_repaintCpuMs), g_repaintCpuMs.size());
    std::printf("figures beside their baseline and goal (load average %s):\n", bench::loadAverage().c_str());
    std::printf("  sale %.2f ms, bare insert %.2f ms (goal: at most the insert + %.0f ms = %.2f ms): %s\n", sale, insert, kAllowanceMs,
                insert + kAllowanceMs, sale <= insert + kAllowanceMs ? "met" : "NOT met");
    std::printf("  UI thread's work a sale %.2f ms (goal: at most %.0f ms): %s\n", uiCpu, kUiGoalMs, uiCpu <= kUiGoalMs ? "met" : "NOT met");
    std::fflush(stdout);
    g_counter.reset();
    return 0;
}
