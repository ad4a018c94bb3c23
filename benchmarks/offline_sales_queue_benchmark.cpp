// Queuing a cash sale: the store's add() (each sale durable before the call returns) beside the
// same inserts made with the bare SQLite C API on the same kind of file, in the same run.
// Goal: the store takes at most twice the time of the bare inserts.
//
//   build/benchmarks/offline_sales_queue_benchmark [--benchmark_filter=...]
//
// The files are made in the folder named by MERCHANT_BENCH_DIR (default: the system's temporary
// folder); put it on the disk the application will use for a meaningful figure.
#include "app/data/offline_sales_queue_repository.h"
#include "app/data/preference_store.h"
#include "benchmarks/support/durable_queue_insert.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <qcoro/qcorotask.h>

#include <memory>

namespace {

using bench::benchFolder;
using bench::realisticSale;

constexpr int kSales = 1000;

void StoreAdd(benchmark::State& state)
{
    QTemporaryDir folder(QDir(benchFolder()).filePath(QStringLiteral("queue-bench-XXXXXX")));
    PreferenceStore::openAt(folder.filePath(QStringLiteral("preferences")));
    auto store = std::make_unique<OfflineSalesQueueRepository>(
        OfflineSalesQueueRepository::Locations{folder.filePath(QStringLiteral("store")), {}});
    QCoro::waitFor(store->init());
    int number = 0;
    for (auto _ : state) {
        state.PauseTiming();
        rec::Json sale = realisticSale(++number);
        state.ResumeTiming();
        benchmark::DoNotOptimize(QCoro::waitFor(store->add(std::move(sale))));
    }
    state.SetItemsProcessed(state.iterations());
}

void BareSqliteInsert(benchmark::State& state)
{
    QTemporaryDir folder(QDir(benchFolder()).filePath(QStringLiteral("queue-bench-XXXXXX")));
    bench::BareQueueFile file(folder.filePath(QStringLiteral("bare.db")));
    int number = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const QByteArray payload = rec::dumpUtf8(realisticSale(++number));
        state.ResumeTiming();
        benchmark::DoNotOptimize(file.insert(payload));
    }
    state.SetItemsProcessed(state.iterations());
}

} // namespace

BENCHMARK(BareSqliteInsert)->Iterations(kSales)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(StoreAdd)->Iterations(kSales)->UseRealTime()->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
