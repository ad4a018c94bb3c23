// The catalogue management grid over 10 000 products: how long the grid takes to take the list
// (as after a reload), and one scroll step of a full screen followed by its repaint, the tiles
// painted at 1920 × 1040. The goal is a scroll step well under a 16 ms frame whatever the size
// of the catalogue: only the visible tiles are painted.
//
//   QT_QPA_PLATFORM=offscreen build/benchmarks/products_grid_benchmark
#include "app/presentation/components/pos_product_tile.h"

#include <QApplication>
#include <QScrollBar>
#include <QStandardPaths>

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

std::vector<ProductModel> catalogue(int count)
{
    const char* words[] = {"Riz", "Huile", "Sucre", "Lait", "Farine", "Savon", "Thé", "Café", "Jus", "Eau"};
    std::vector<ProductModel> products(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        ProductModel& p = products[size_t(i)];
        p.productId = QStringLiteral("P-%1").arg(i);
        p.name = QString::fromUtf8(words[i % 10]) + QStringLiteral(" n°%1").arg(i);
        p.sellingPrice = rec::Number(qint64(250 + i % 400));
        p.discountPrice = rec::Number(qint64(i % 3 == 0 ? 200 : 0));
        p.quantity = rec::Number(double(i % 50) + 0.4);
    }
    return products;
}

std::unique_ptr<PosProductTileGrid> g_grid;

void BM_SetProducts(benchmark::State& state)
{
    const std::vector<ProductModel> products = catalogue(int(state.range(0)));
    for (auto _ : state) {
        g_grid->setProducts(products);
        QApplication::processEvents();
    }
}
BENCHMARK(BM_SetProducts)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_ScrollOneScreen(benchmark::State& state)
{
    g_grid->setProducts(catalogue(int(state.range(0))));
    QApplication::processEvents();
    QScrollBar* bar = g_grid->verticalScrollBar();
    for (auto _ : state) {
        const int next = bar->value() + g_grid->viewport()->height();
        bar->setValue(next > bar->maximum() ? 0 : next);
        g_grid->viewport()->repaint();
    }
}
BENCHMARK(BM_ScrollOneScreen)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(200);

} // namespace

int main(int argc, char** argv)
{
    QStandardPaths::setTestModeEnabled(true);
    QApplication app(argc, argv);
    g_grid = std::make_unique<PosProductTileGrid>(QStringLiteral("productsGrid"), [](const ProductModel&) {});
    g_grid->resize(1920, 1040);
    g_grid->show();
    QApplication::processEvents();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_grid.reset();
    return 0;
}
