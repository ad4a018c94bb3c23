// Reading a catalogue reply of 10 000 products into records, beside parsing the same bytes as
// plain JSON. The program ends with the ratio of the two times: the cost of the record layer
// (text repair, key look-ups, conversions, variants) over the bare JSON parse. The goal is a
// ratio under 3, so that the selling screen's catalogue load is bound by the network and the
// JSON parse, never by the records.
#include "app/data/requests/product_list_reply.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

namespace {

constexpr int kProducts = 10000;

// A catalogue as the backend sends it: every product with its full set of keys, one in ten
// with variants, accented names, prices as integers and reals.
QByteArray catalogueReply()
{
    rec::Json list = rec::Json::array();
    for (int i = 0; i < kProducts; ++i) {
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

const HttpReply& reply()
{
    static const HttpReply r = [] {
        HttpReply out;
        out.status = 200;
        out.contentType = "application/json";
        out.body = catalogueReply();
        return out;
    }();
    return r;
}

void BM_ParseCatalogueAsPlainJson(benchmark::State& state)
{
    const QByteArray& bytes = reply().body;
    for (auto _ : state)
        benchmark::DoNotOptimize(rec::Json::parse(bytes.constBegin(), bytes.constEnd()));
    state.SetItemsProcessed(state.iterations() * kProducts); // items = products
    state.SetBytesProcessed(state.iterations() * bytes.size());
}
BENCHMARK(BM_ParseCatalogueAsPlainJson)->Unit(benchmark::kMillisecond);

void BM_ReadCatalogueIntoRecords(benchmark::State& state)
{
    if (productListFromReply("getAllProducts", reply()).size() != kProducts) {
        state.SkipWithError("the catalogue did not read whole");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(productListFromReply("getAllProducts", reply()));
    state.SetItemsProcessed(state.iterations() * kProducts);
    state.SetBytesProcessed(state.iterations() * reply().body.size());
}
BENCHMARK(BM_ReadCatalogueIntoRecords)->Unit(benchmark::kMillisecond);

// The console report, followed by the ratio of the two times.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    RatioReporter() : ConsoleReporter(OO_Tabular) {}

    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration && !run.error_occurred)
                m_seconds[run.run_name.function_name] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        const auto json = m_seconds.find("BM_ParseCatalogueAsPlainJson");
        const auto records = m_seconds.find("BM_ReadCatalogueIntoRecords");
        if (json == m_seconds.end() || records == m_seconds.end() || json->second <= 0)
            return;
        std::printf("\nrecords / plain JSON: %.2f (goal: under 3)\n", records->second / json->second);
    }

private:
    std::map<std::string, double> m_seconds;
};

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
