// The all-sales list with 20 000 sales of a period (two lines and one payment without amount
// each) and 20 queued offline sales, beside a bare QListView over a QStringListModel of the same
// 20 000 references read from the same reply by a plain JSON parse. Offscreen, 1280 × 720.
//
//   reply in -> first painted frame: records, offline rows, merge and sort, summary, model, paint
//   one page scrolled and painted
//
// Goals: the first frame within 3 times the bare view's, a scrolled page within 8 times. The
// program ends with the medians, their ratios and the memory each list holds.
#include "app/data/models/pos/sale_history_model.h"
#include "app/presentation/screens/history/offline_pending_sales.h"
#include "app/presentation/screens/history/sale_amounts.h"
#include "app/presentation/screens/history/sale_list_model.h"
#include "app/presentation/screens/history/sale_row_delegate.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>
#include <QListView>
#include <QScrollBar>
#include <QStringListModel>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <string>

namespace {

constexpr int kSales = 20000;
constexpr int kQueued = 20;
const QSize kWindow(1280, 720);

QByteArray salesReply()
{
    rec::Json sales = rec::Json::array();
    for (int i = 0; i < kSales; ++i) {
        const std::string id = "S-" + std::to_string(i);
        const std::string reference = std::to_string(10000000 + i);
        char date[32];
        std::snprintf(date, sizeof date, "2026-12-%02dT%02d:%02d:%02d", 1 + i % 16, i % 24, i % 60, (i / 60) % 60);
        sales.push_back({{"saleId", id},
                         {"reference", reference},
                         {"referenceTicket", reference},
                         {"date", date},
                         {"totalAmount", 1000 + i % 9000},
                         {"totalPaid", 1000 + i % 9000},
                         {"remainingAmount", 0},
                         {"isFullyPaid", true},
                         {"status", i % 17 ? "Validée" : "Annulée"},
                         {"statusCode", i % 17 ? "01" : "02"},
                         {"salesProducts", rec::Json::array({{{"quantity", 1}, {"productAmount", 500}, {"sellingprice", 500},
                                                               {"productId", "P-1"}, {"productName", "Riz 1kg"}},
                                                              {{"quantity", 2}, {"productAmount", 250}, {"sellingprice", 250},
                                                               {"productId", "P-2"}, {"productName", "Huile"}}})},
                         {"beneficiaryTransactions", rec::Json::array({{{"beneficiaryTransactionId", "BT-" + id},
                                                                        {"amount", 0},
                                                                        {"method", "Cash"},
                                                                        {"transactionstatus", "01"}}})}});
    }
    return rec::dumpUtf8(rec::Json{{"sales", sales}});
}

std::vector<rec::Json> queuedSales()
{
    std::vector<rec::Json> rows;
    for (int i = 0; i < kQueued; ++i) {
        const std::string reference = std::to_string(20000000 + i);
        rows.push_back({{"transaction", {{"Reference", reference}, {"Referenceticket", reference}, {"SalesId", "uuid-" + reference},
                                         {"Amount", 1500}, {"Method", "Cash"},
                                         {"SalesProducts", rec::Json::array({{{"Productid", "P-1"}, {"Name", "Riz"},
                                                                              {"Quantity", 3}, {"ProductAmount", 500}}})}}},
                        {"payment", {{"PaidMode", 1}}},
                        {"createdAt", "2026-12-16T15:00:00"},
                        {"__queueId", i + 1}});
    }
    return rows;
}

long residentKilobytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toLong() * 4 : 0;
}

double seconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

struct Views {
    std::unique_ptr<QListView> view;
    std::unique_ptr<QAbstractItemModel> model;
    std::unique_ptr<SaleRowDelegate> delegate;
};

// Our list: reply -> records -> offline rows merged and sorted -> summary -> model -> painted.
Views salesList(const QByteArray& reply, const std::vector<rec::Json>& queued)
{
    const rec::Json parsed = rec::parse(reply);
    std::vector<SaleHistoryModel> sales;
    sales.reserve(parsed["sales"].size());
    for (const rec::Json& map : parsed["sales"])
        sales.push_back(SaleHistoryModel::fromMap(map));
    mergeOfflinePendingSales(sales, buildOfflinePendingSales(queued, std::nullopt));
    benchmark::DoNotOptimize(summarizeSales(sales));
    Views views;
    auto* model = new SaleListModel;
    model->setSales(std::move(sales));
    views.model.reset(model);
    views.delegate = std::make_unique<SaleRowDelegate>();
    views.view = std::make_unique<QListView>();
    views.view->setUniformItemSizes(true);
    views.view->setItemDelegate(views.delegate.get());
    views.view->setModel(model);
    views.view->resize(kWindow);
    benchmark::DoNotOptimize(views.view->grab());
    return views;
}

// The bare view: reply -> references -> string list model -> painted.
Views bareList(const QByteArray& reply)
{
    const rec::Json parsed = rec::parse(reply);
    QStringList references;
    references.reserve(int(parsed["sales"].size()));
    for (const rec::Json& map : parsed["sales"])
        references << rec::fromStd(map["reference"].get<std::string>());
    Views views;
    views.model = std::make_unique<QStringListModel>(references);
    views.view = std::make_unique<QListView>();
    views.view->setUniformItemSizes(true);
    views.view->setModel(views.model.get());
    views.view->resize(kWindow);
    benchmark::DoNotOptimize(views.view->grab());
    return views;
}

void scrollOnePage(QListView& view)
{
    QScrollBar* bar = view.verticalScrollBar();
    bar->setValue(std::min(bar->maximum(), bar->value() + bar->pageStep()));
    benchmark::DoNotOptimize(view.grab());
}

std::map<std::string, std::vector<double>> times;
std::map<std::string, long> memory;

void record(benchmark::State& state, const std::string& name, double elapsed)
{
    state.SetIterationTime(elapsed);
    times[name].push_back(elapsed);
}

double median(const std::string& name)
{
    std::vector<double> values = times[name];
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void BM_SalesListFirstFrame(benchmark::State& state)
{
    static const QByteArray reply = salesReply();
    static const std::vector<rec::Json> queued = queuedSales();
    for (auto _ : state) {
        const long before = residentKilobytes();
        const auto start = std::chrono::steady_clock::now();
        Views views = salesList(reply, queued);
        record(state, "list", seconds(start));
        memory["list"] = residentKilobytes() - before;
        const auto scroll = std::chrono::steady_clock::now();
        scrollOnePage(*views.view);
        times["list scroll"].push_back(seconds(scroll));
    }
}

void BM_BareViewFirstFrame(benchmark::State& state)
{
    static const QByteArray reply = salesReply();
    for (auto _ : state) {
        const long before = residentKilobytes();
        const auto start = std::chrono::steady_clock::now();
        Views views = bareList(reply);
        record(state, "bare", seconds(start));
        memory["bare"] = residentKilobytes() - before;
        const auto scroll = std::chrono::steady_clock::now();
        scrollOnePage(*views.view);
        times["bare scroll"].push_back(seconds(scroll));
    }
}

BENCHMARK(BM_BareViewFirstFrame)->UseManualTime()->Iterations(1)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SalesListFirstFrame)->UseManualTime()->Iterations(1)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::printf("\nfirst frame (medians): list %.1f ms, bare %.1f ms, ratio %.2f (goal: at most 3)\n", median("list") * 1000,
                median("bare") * 1000, median("list") / median("bare"));
    std::printf("one page scrolled (medians): list %.2f ms, bare %.2f ms, ratio %.2f (goal: at most 8)\n",
                median("list scroll") * 1000, median("bare scroll") * 1000, median("list scroll") / median("bare scroll"));
    std::printf("memory held: list %ld kB, bare %ld kB\n", memory["list"], memory["bare"]);
    return 0;
}
