// Layout B of 50 sold tickets against painting their 50 QR pictures alone, in the same run. The
// goal: the whole stream costs at most 1.5 times the pictures, so that encoding the bands and
// the texts adds little to the drawing itself (and no capture or wait stands in between). After
// Google Benchmark's own runs, both are timed in turn over rounds (so that a change of the
// machine's load falls on both alike), and the medians are printed with their ratio, the goal and
// the load average.
//
//   build/benchmarks/ticket_print_benchmark [--benchmark_filter=none] [rounds]
#include "app/services/printing/ticket_print_layout.h"
#include "benchmarks/support/median.h"
#include "benchmarks/support/resident_memory.h"

#include <QGuiApplication>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

namespace {

std::vector<TicketOrderDetailItemModel> fiftyTickets()
{
    std::vector<TicketOrderDetailItemModel> tickets;
    for (int i = 0; i < 50; ++i) {
        TicketOrderDetailItemModel ticket;
        ticket.eventName = QStringLiteral("Nuit du Jazz à Lomé");
        ticket.eventDateStart = QStringLiteral("2026-12-20T20:00:00");
        ticket.eventDateEnd = QStringLiteral("2026-12-21T02:00:00");
        ticket.name = QStringLiteral("VIP");
        ticket.reference = QStringLiteral("9b2f3c4d-1e2f-4a5b-8c9d-%1").arg(i, 12, 10, QLatin1Char('0'));
        ticket.date = QStringLiteral("2026-12-14T10:05:09");
        tickets.push_back(ticket);
    }
    return tickets;
}

void BM_LayoutBFiftyTickets(benchmark::State& state)
{
    const auto tickets = fiftyTickets();
    const TicketPrintSettings settings{QStringLiteral("fr"), QStringLiteral("caisse1"), QStringLiteral("Boutique"), 1, PaperSize::mm58};
    for (auto _ : state)
        benchmark::DoNotOptimize(TicketPrintLayout::all(tickets, settings));
}
BENCHMARK(BM_LayoutBFiftyTickets)->Unit(benchmark::kMillisecond);

void BM_FiftyQrPicturesAlone(benchmark::State& state)
{
    const auto tickets = fiftyTickets();
    for (auto _ : state)
        for (const auto& ticket : tickets)
            benchmark::DoNotOptimize(TicketPrintLayout::qrPicture(ticket.reference));
}
BENCHMARK(BM_FiftyQrPicturesAlone)->Unit(benchmark::kMillisecond);

constexpr double kGoal = 1.5;

double msOf(const std::function<void()>& work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    const int rounds = argc > 1 ? std::max(3, std::atoi(argv[1])) : 21;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    const auto tickets = fiftyTickets();
    const TicketPrintSettings settings{QStringLiteral("fr"), QStringLiteral("caisse1"), QStringLiteral("Boutique"), 1, PaperSize::mm58};
    std::vector<double> layout;
    std::vector<double> pictures;
    for (int round = 0; round < rounds; ++round) {
        layout.push_back(msOf([&] { benchmark::DoNotOptimize(TicketPrintLayout::all(tickets, settings)); }));
        pictures.push_back(msOf([&] {
            for (const auto& ticket : tickets)
                benchmark::DoNotOptimize(TicketPrintLayout::qrPicture(ticket.reference));
        }));
    }
    const double layoutMs = bench::median(layout);
    const double picturesMs = bench::median(pictures);
    std::printf("layout B, 50 tickets: %.2f ms; their 50 QR pictures alone: %.2f ms (medians of %d rounds in turn)\n", layoutMs,
                picturesMs, rounds);
    std::printf("\nfigure, baseline, goal (load average %s):\n", bench::loadAverage().c_str());
    std::printf("  layout B of 50 tickets %.2f ms, baseline their pictures alone %.2f ms: %.2f x, goal at most %.1f x: %s\n", layoutMs,
                picturesMs, layoutMs / picturesMs, kGoal, layoutMs <= kGoal * picturesMs ? "met" : "not met");
    return 0;
}
