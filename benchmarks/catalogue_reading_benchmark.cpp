// Reading a catalogue reply into records, beside parsing the same bytes as plain JSON, at 5 000,
// 20 000 and 50 000 products. The program ends with the cost per product of each at each size
// and their ratio: the records read from the text in one pass (checks, key look-ups,
// conversions, variants) over the bare JSON parse into a tree. The goals: the same cost per
// product at every size (linear), and records at most 1.5 times the plain parse, so that the
// selling screen's catalogue load is bound by the network, never by the records. Both are CPU
// times of one thread.
//
// Then the offline cache of the same catalogue read back as the selling screen reads it at
// sign-in (its UTF-8 text, read in parts at once on the shared pool): wall time per product.
#include "app/data/requests/product_list_reply.h"
#include "platform/freed_memory.h"

#include "benchmarks/support/median.h"

#include <benchmark/benchmark.h>

#include <algorithm>

#include <cstdio>
#include <map>
#include <string>

namespace {

constexpr int kSizes[] = {5000, 20000, 50000};

// A catalogue as the backend sends it: every product with its full set of keys, one in ten
// with variants, accented names, prices as integers and reals.
QByteArray catalogueReply(int products)
{
    rec::Json list = rec::Json::array();
    for (int i = 0; i < products; ++i) {
        rec::Json p = rec::Json::object();
        p["reference"] = "611" + std::to_string(1000000000 + i);
        p["name"] = "Produit n°" + std::to_string(i) + " épicé à la crème";
        p["description"] = i % 3 ? rec::Json("Bouteille de 50 cl, servie fraîche") : rec::Json(nullptr);
        p["productid"] = "P-" + std::to_string(i);
        p["isservice"] = false;
        p["loyalitypoint"] = i % 5;
        p["sellingprice"] = 250 + 25 * (i % 200);
        p["coastPrice"] = 150.5 + i % 100;
        p["quantity"] = i % 80;
        p["code"] = "C-" + std::to_string(i);
        p["productcategorycode"] = "CAT-" + std::to_string(i % 40);
        p["productcontenancecode"] = 0;
        p["storagelocationid"] = "S-1";
        p["file"] = "https://img.example.test/p" + std::to_string(i) + ".png";
        p["fileAvant"] = nullptr;
        p["townId"] = 3;
        p["variants"] = i % 10 ? rec::Json(nullptr)
                               : rec::Json(R"({"Variant":[{"type":"Taille","values":"S,M,L","text":"Choisir"}]})");
        p["keyFeatures"] = "frais,local";
        p["isNew"] = i % 7 == 0;
        p["isUpdate"] = false;
        p["isSupplement"] = false;
        p["isSellable"] = true;
        p["imageUrl"] = nullptr;
        p["hasDiscount"] = i % 4 == 0;
        p["discountLabel"] = i % 4 ? rec::Json(nullptr) : rec::Json("Promo");
        p["isFixAmount"] = false;
        p["discountValue"] = i % 4 ? 0 : 10;
        p["discountPrice"] = i % 4 ? 0.0 : 225.0;
        p["minimumPrice"] = nullptr;
        p["beneficiaryUnitId"] = "7";
        p["beneficiaryUnitCode"] = "BTL";
        p["beneficiaryUnitValue"] = "Bouteille";
        p["isDecimal"] = false;
        p["IsConsigne"] = i % 20 == 0;
        p["ConsigneAmount"] = i % 20 ? rec::Json(nullptr) : rec::Json(250);
        p["ContainerProductId"] = nullptr;
        p["ContainerProductName"] = nullptr;
        p["ContainerConsigneAmount"] = nullptr;
        p["ParentProductId"] = nullptr;
        p["HasVariants"] = i % 10 == 0;
        list.push_back(std::move(p));
    }
    return rec::dumpUtf8(list);
}

const HttpReply& reply(int products)
{
    static std::map<int, HttpReply> replies;
    HttpReply& r = replies[products];
    if (r.body.isEmpty()) {
        r.status = 200;
        r.contentType = "application/json";
        r.body = catalogueReply(products);
    }
    return r;
}

void BM_ParseCatalogueAsPlainJson(benchmark::State& state)
{
    const int products = int(state.range(0));
    const QByteArray& bytes = reply(products).body;
    for (auto _ : state)
        benchmark::DoNotOptimize(rec::Json::parse(bytes.constBegin(), bytes.constEnd()));
    state.SetItemsProcessed(state.iterations() * products); // items = products
    state.SetBytesProcessed(state.iterations() * bytes.size());
}

void BM_ReadCatalogueIntoRecords(benchmark::State& state)
{
    const int products = int(state.range(0));
    if (productListFromReply("getAllProducts", reply(products)).size() != size_t(products)) {
        state.SkipWithError("the catalogue did not read whole");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(productListFromReply("getAllProducts", reply(products)));
    state.SetItemsProcessed(state.iterations() * products);
    state.SetBytesProcessed(state.iterations() * reply(products).body.size());
}

// The offline cache of the same catalogue, as the selling screen reads it at sign-in: its UTF-8
// text, a JSON array of the products' JSON texts.
const QByteArray& cacheText(int products)
{
    static std::map<int, QByteArray> texts;
    QByteArray& text = texts[products];
    if (text.isEmpty())
        text = ProductModel::toCacheText(productListFromReply("getAllProducts", reply(products))).toUtf8();
    return text;
}

void BM_ReadCatalogueCache(benchmark::State& state)
{
    const int products = int(state.range(0));
    if (ProductModel::fromCacheText(cacheText(products)).size() != size_t(products)) {
        state.SkipWithError("the cache did not read whole");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(ProductModel::fromCacheText(cacheText(products)));
    state.SetItemsProcessed(state.iterations() * products);
    state.SetBytesProcessed(state.iterations() * cacheText(products).size());
}

// Each size a few times, in turns, so that a busy moment of the machine does not fall on one
// size only; the median and the range of the repetitions are reported.
void severalSizes(benchmark::internal::Benchmark* b)
{
    for (int size : kSizes)
        b->Arg(size);
    b->Unit(benchmark::kMillisecond)->Repetitions(5)->MinTime(0.2)->ReportAggregatesOnly(false);
}
BENCHMARK(BM_ParseCatalogueAsPlainJson)->Apply(severalSizes);
BENCHMARK(BM_ReadCatalogueIntoRecords)->Apply(severalSizes);
BENCHMARK(BM_ReadCatalogueCache)->Apply(severalSizes)->UseRealTime();

// The console report, followed by the cost per product at each size (median and range of the
// repetitions) and the ratio of records to plain JSON.
class PerProductReporter : public benchmark::ConsoleReporter {
public:
    PerProductReporter() : ConsoleReporter(OO_Tabular) {}

    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration || run.error_occurred || run.iterations == 0)
                continue;
            const int size = std::stoi(run.run_name.args);
            // CPU time in ms (a busy machine counts less); wall time for the cache, read on several threads
            const bool wall = run.run_name.function_name == "BM_ReadCatalogueCache";
            const double perProductNs = (wall ? run.GetAdjustedRealTime() : run.GetAdjustedCPUTime()) * 1e6 / size;
            m_nsPerProduct[run.run_name.function_name][size].push_back(perProductNs);
        }
        ConsoleReporter::ReportRuns(runs);
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        const auto& json = m_nsPerProduct["BM_ParseCatalogueAsPlainJson"];
        const auto& records = m_nsPerProduct["BM_ReadCatalogueIntoRecords"];
        std::printf("\n%8s  %28s  %28s  %s\n", "products", "plain JSON ns/product", "records ns/product", "records / JSON");
        for (int size : kSizes) {
            const auto j = json.find(size);
            const auto r = records.find(size);
            if (j == json.end() || r == records.end())
                continue;
            const double jm = bench::median(j->second);
            const double rm = bench::median(r->second);
            std::printf("%8d  %10.0f (%6.0f–%6.0f)  %10.0f (%6.0f–%6.0f)  %.2f\n", size, jm, lowest(j->second),
                        highest(j->second), rm, lowest(r->second), highest(r->second), rm / jm);
        }
        std::printf("goals: records / JSON at most 1.50; records ns/product the same at every size\n");
        const auto& cache = m_nsPerProduct["BM_ReadCatalogueCache"];
        std::printf("\n%8s  %28s\n", "products", "cache read ns/product (wall)");
        for (int size : kSizes) {
            const auto c = cache.find(size);
            if (c != cache.end())
                std::printf("%8d  %10.0f (%6.0f–%6.0f)\n", size, bench::median(c->second), lowest(c->second),
                            highest(c->second));
        }
    }

private:
    static double lowest(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }
    static double highest(const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); }

    std::map<std::string, std::map<int, std::vector<double>>> m_nsPerProduct;
};

} // namespace

int main(int argc, char** argv)
{
    platform::keepLittleFreedMemory(); // the allocator as the application sets it
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    PerProductReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
