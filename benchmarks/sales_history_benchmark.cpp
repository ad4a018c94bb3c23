// The all-sales list with 20 000 sales of a period (two lines and one payment without amount
// each) and 20 queued offline sales, beside a bare QListView over a QStringListModel of the same
// 20 000 references read from the same reply by a plain JSON parse. Offscreen, 1280 × 720.
//
//   reply in -> first painted frame: records, offline rows, merge and sort, summary, model, paint
//   one page scrolled and painted
//
// Goals: the first frame within 3 times the bare view's, a scrolled page within 8 times. The
// program ends with the medians, their ratios and the memory each list takes: the peak of the
// resident set while the list is made and shown, and the resident set it holds once shown, both
// above the resident set before it (what earlier repetitions freed is given back to the system
// first, so that a list cannot hide in pages its predecessor left), and the resident set of the
// process after each list is shown, to see whether repetitions leave memory behind.
#include "app/data/models/pos/sale_history_model.h"
#include "app/presentation/screens/history/offline_pending_sales.h"
#include "app/presentation/screens/history/sale_amounts.h"
#include "app/presentation/screens/history/sale_list_model.h"
#include "app/presentation/screens/history/sale_row_delegate.h"
#include "benchmarks/support/median.h"
#include "benchmarks/support/resident_memory.h"
#include "platform/freed_memory.h"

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

// The memory one list takes, in kB.
struct ListMemory {
    std::vector<double> peakAbove;  // peak resident set while made and shown, above the start
    std::vector<double> heldAbove;  // resident set once shown, above the start
    std::vector<long> residentShown; // the process's resident set once shown
};
std::map<std::string, ListMemory> memory;
long programStartKb = 0;

// Before a list: what earlier lists freed goes back to the system, and the peak starts anew.
long residentBeforeList()
{
    platform::returnFreedMemory();
    bench::resetPeakResident();
    return bench::residentKb();
}

void recordMemory(const std::string& name, long before)
{
    const long shown = bench::residentKb();
    ListMemory& list = memory[name];
    list.peakAbove.push_back(double(bench::peakResidentKb() - before));
    list.heldAbove.push_back(double(shown - before));
    list.residentShown.push_back(shown);
}

void printMemory(const std::string& name)
{
    const ListMemory& list = memory[name];
    if (list.heldAbove.empty())
        return;
    const auto range = [](const std::vector<double>& values) {
        return std::make_pair(*std::min_element(values.begin(), values.end()), *std::max_element(values.begin(), values.end()));
    };
    const auto [peakLow, peakHigh] = range(list.peakAbove);
    const auto [heldLow, heldHigh] = range(list.heldAbove);
    std::printf("memory, %s: peak %.0f kB (%.0f-%.0f) and held once shown %.0f kB (%.0f-%.0f) above the resident set before it,"
                " %.2f kB per sale held\n",
                name.c_str(), bench::median(list.peakAbove), peakLow, peakHigh, bench::median(list.heldAbove), heldLow, heldHigh,
                bench::median(list.heldAbove) / (kSales + kQueued));
    std::printf("  resident set of the process once each list is shown (%ld kB at the program's start):", programStartKb);
    for (long kb : list.residentShown)
        std::printf(" %ld", kb);
    std::printf(" kB\n");
}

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
        const long before = residentBeforeList();
        const auto start = std::chrono::steady_clock::now();
        Views views = salesList(reply, queued);
        record(state, "list", seconds(start));
        recordMemory("list", before);
        const auto scroll = std::chrono::steady_clock::now();
        scrollOnePage(*views.view);
        times["list scroll"].push_back(seconds(scroll));
    }
}

void BM_BareViewFirstFrame(benchmark::State& state)
{
    static const QByteArray reply = salesReply();
    for (auto _ : state) {
        const long before = residentBeforeList();
        const auto start = std::chrono::steady_clock::now();
        Views views = bareList(reply);
        record(state, "bare", seconds(start));
        recordMemory("bare", before);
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
    programStartKb = bench::residentKb();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::printf("\nfirst frame (medians): list %.1f ms, bare %.1f ms, ratio %.2f (goal: at most 3)\n", median("list") * 1000,
                median("bare") * 1000, median("list") / median("bare"));
    std::printf("one page scrolled (medians): list %.2f ms, bare %.2f ms, ratio %.2f (goal: at most 8)\n",
                median("list scroll") * 1000, median("bare scroll") * 1000, median("list scroll") / median("bare scroll"));
    printMemory("list");
    printMemory("bare");
    return 0;
}
