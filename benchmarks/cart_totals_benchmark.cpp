// The selling screen's cart on the UI thread, against the 16 ms of one frame at 60 Hz.
//
// 1. One cart-panel redraw reads the four totals four times: a cart of 200 lines with five
//    applied taxes.
// 2. One line added while the preference file holds a catalogue cache of 2 000 products
//    (about 3 MB): the time the UI thread is held, from the tap to the cart's write handed to
//    the writer (the file itself is written behind, on the writer's thread).
// For comparison, 3. the same cart written the way every tap used to write it: the whole
//    preference file rewritten on the UI thread.
//
// The program ends with each time as a share of a 16 ms frame; the goal for 1 and 2 is a tenth.
#include "app/data/local_storage.h"
#include "app/data/preference_store.h"
#include "app/data/storage_keys.h"
#include "app/presentation/state/pos_cart_manager.h"
#include "app/presentation/state/pos_taxes.h"
#include "app/utils/globals.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <qcoro/qcorotask.h>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

namespace {

constexpr int kCachedProducts = 2000;
constexpr double kFrameSeconds = 0.016;

SaleProduct line(int i)
{
    SaleProduct p;
    p.productId = QStringLiteral("P-%1").arg(i);
    p.name = QStringLiteral("Produit n°%1 épicé à la crème").arg(i);
    p.quantity = i % 7 ? rec::Number(1 + i % 3) : rec::Number(1.5);
    p.productAmount = 250 + 25 * (i % 200);
    if (i % 4 == 0)
        p.promoPrice = p.productAmount * 0.9;
    return p;
}

std::vector<TaxModel> fiveTaxes()
{
    std::vector<TaxModel> taxes;
    for (int i = 0; i < 5; ++i) {
        TaxModel t;
        t.code = QStringLiteral("T%1").arg(i);
        t.isFixAmount = i % 2 == 1;
        t.taxeValue = i % 2 ? rec::Number(500) : rec::Number(2.5 * (i + 1));
        t.isApply = true;
        taxes.push_back(t);
    }
    return taxes;
}

// The cached catalogue as OfflineDataManager keeps it: a JSON list of product JSON texts.
QString catalogueCache()
{
    rec::Json list = rec::Json::array();
    for (int i = 0; i < kCachedProducts; ++i) {
        rec::Json p = rec::Json::object();
        p["reference"] = "611" + std::to_string(1000000000 + i);
        p["name"] = "Produit n°" + std::to_string(i) + " épicé à la crème";
        p["description"] = std::string(900, 'd');
        p["productid"] = "P-" + std::to_string(i);
        p["sellingprice"] = 250 + 25 * (i % 200);
        p["discountPrice"] = i % 4 ? 0.0 : 225.0;
        p["productcategorycode"] = "CAT-" + std::to_string(i % 40);
        p["file"] = "https://img.example.test/p" + std::to_string(i) + ".png";
        p["keyFeatures"] = "frais,local";
        list.push_back(rec::dump(p).toStdString());
    }
    return rec::dump(list);
}

void BM_CartPanelTotals(benchmark::State& state)
{
    PosTaxes::instance().take(fiveTaxes());
    std::vector<SaleProduct> lines;
    for (int i = 0; i < 200; ++i)
        lines.push_back(line(i));
    PosCartNotifier cart(QStringLiteral("active_cart"), QStringLiteral("Active Cart"), lines);
    for (auto _ : state) {
        for (int read = 0; read < 4; ++read) {
            benchmark::DoNotOptimize(cart.totalPrice());
            benchmark::DoNotOptimize(cart.taxes());
            benchmark::DoNotOptimize(cart.bigTotal());
            benchmark::DoNotOptimize(cart.itemsCount());
        }
    }
    PosTaxes::instance().clear();
}
BENCHMARK(BM_CartPanelTotals)->Unit(benchmark::kMicrosecond);

// A store in a fresh folder holding the catalogue cache.
struct LargeStore {
    QTemporaryDir dir;
    LargeStore()
    {
        LocalStorage::waitForPendingWrites();
        PreferenceStore::openAt(dir.path());
        QCoro::waitFor(LocalStorage(StorageKeys::cachedProducts).setData(catalogueCache()));
    }
    ~LargeStore() { LocalStorage::waitForPendingWrites(); }
};

void BM_AddLineWithLargePreferenceFile(benchmark::State& state)
{
    LargeStore store;
    PosCartManager manager;
    int added = 0;
    for (auto _ : state) {
        manager.activeCart().addProduct(line(added++));
        QCoreApplication::processEvents(); // the folded write of this turn is handed over
        if (manager.activeCart().products().size() >= 40) {
            state.PauseTiming();
            manager.activeCart().clearProducts();
            QCoreApplication::processEvents();
            LocalStorage::waitForPendingWrites();
            state.ResumeTiming();
        }
    }
}
BENCHMARK(BM_AddLineWithLargePreferenceFile)->Unit(benchmark::kMillisecond);

void BM_SynchronousWriteBefore(benchmark::State& state)
{
    LargeStore store;
    PosCartManager manager;
    for (int i = 0; i < 20; ++i)
        manager.activeCart().addProduct(line(i));
    const QString carts = rec::dump(manager.toStoredMap());
    for (auto _ : state)
        PreferenceStore::instance().setValue(QString::fromLatin1(StorageKeys::posSavedCarts), carts);
}
BENCHMARK(BM_SynchronousWriteBefore)->Unit(benchmark::kMillisecond);

// The console report, then each time as a share of one frame.
class FrameShareReporter : public benchmark::ConsoleReporter {
public:
    FrameShareReporter() : ConsoleReporter(OO_Tabular) {}

    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration && !run.error_occurred)
                m_seconds[run.run_name.function_name] =
                    run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
        ConsoleReporter::ReportRuns(runs);
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        std::printf("\nUI thread time / 16 ms frame (goal: 0.1 or less for the first two)\n");
        for (const char* name : {"BM_CartPanelTotals", "BM_AddLineWithLargePreferenceFile", "BM_SynchronousWriteBefore"}) {
            const auto found = m_seconds.find(name);
            if (found != m_seconds.end())
                std::printf("  %-36s %.4f\n", name, found->second / kFrameSeconds);
        }
    }

private:
    std::map<std::string, double> m_seconds;
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    FrameShareReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
