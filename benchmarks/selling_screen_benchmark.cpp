// Typing into the selling screen's search field over a catalogue of 50 000 products: "riz hui"
// is typed key by key into the real field of a maximised screen, and each key is timed from the
// key press to the hits shown in the product view. Beside it, in the same run, a plain
// case-insensitive scan of the 50 000 names for the whole text. The goal is a median per key of
// at most 5 ms and no slower than the scan.
//
//   QT_QPA_PLATFORM=offscreen build/benchmarks/selling_screen_benchmark
// (or under a private Xvfb as benchmarks/startup_benchmark.sh does).
#include "app/presentation/components/pos_sell_product_tile.h"
#include "app/presentation/screens/selling/sell_catalogue_panel.h"
#include "app/presentation/screens/selling/sell_products_screen.h"
#include "app/presentation/screens/selling/sell_products_screen_state.h"
#include "app/presentation/state/pos_cart_manager.h"
#include "app/presentation/state/pos_catalogue.h"
#include "app/utils/clock.h"
#include "app/utils/globals.h"
#include "benchmarks/support/grocery_catalogue.h"
#include "benchmarks/support/median.h"
#include "benchmarks/support/selling_register.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QStandardPaths>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int kProducts = 50000;
const QString kTyped = QStringLiteral("riz hui");

struct Screen {
    SellingRegister sells; // selling is open
    std::unique_ptr<PosCartManager> cart = std::make_unique<PosCartManager>();
    std::unique_ptr<SellProductsScreen> screen;
    QLineEdit* field = nullptr;

    Screen()
    {
        PosCatalogue::instance().putNow(makeProductList(bench::groceryCatalogue(kProducts)));
        screen = std::make_unique<SellProductsScreen>(sells.owners(), Clock::system(), cart.get());
        screen->resize(1920, 1040);
        screen->showMaximized();
        field = screen->findChild<QLineEdit*>(QStringLiteral("productSearchField"));
        QCoreApplication::processEvents();
    }
    // One key, from its press to the hits in the view.
    void type(QChar key)
    {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(key));
        QCoreApplication::sendEvent(field, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(key));
        QCoreApplication::sendEvent(field, &release);
        QCoreApplication::processEvents();
    }
};

std::unique_ptr<Screen> g_screen;

Screen& screen()
{
    if (!g_screen)
        g_screen = std::make_unique<Screen>();
    return *g_screen;
}

std::vector<double> g_keyMs;
std::vector<double> g_scanMs;

void BM_TypeKeyByKey(benchmark::State& state)
{
    Screen& s = screen();
    for (auto _ : state) {
        s.field->clear();
        QCoreApplication::processEvents();
        for (QChar key : kTyped) {
            const auto start = std::chrono::steady_clock::now();
            s.type(key);
            const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
            g_keyMs.push_back(ms);
            state.SetIterationTime(ms / 1000.0);
        }
        benchmark::DoNotOptimize(s.screen->catalogue()->grid()->model()->rowCount());
    }
}
BENCHMARK(BM_TypeKeyByKey)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_PlainScan(benchmark::State& state)
{
    const std::vector<ProductModel>& products = PosCatalogue::instance().products();
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        int hits = 0;
        for (const ProductModel& p : products)
            if (p.name.contains(kTyped, Qt::CaseInsensitive))
                ++hits;
        benchmark::DoNotOptimize(hits);
        g_scanMs.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
}
BENCHMARK(BM_PlainScan)->Unit(benchmark::kMillisecond)->Iterations(50);

} // namespace

int main(int argc, char** argv)
{
    QStandardPaths::setTestModeEnabled(true); // the carts are not written into the user's own store
    QApplication app(argc, argv);
    screen();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::printf("median per key %.2f ms, plain scan of %d names %.2f ms\n", bench::median(g_keyMs), kProducts, bench::median(g_scanMs));
    std::fflush(stdout);
    g_screen.reset();
    return 0;
}
