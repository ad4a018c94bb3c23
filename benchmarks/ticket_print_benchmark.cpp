// Layout B of 50 sold tickets against painting their 50 QR pictures alone, in the same run. The
// goal: the whole stream costs at most 1.5 times the pictures, so that encoding the bands and
// the texts adds little to the drawing itself (and no capture or wait stands in between).
#include "app/services/printing/ticket_print_layout.h"

#include <QGuiApplication>

#include <benchmark/benchmark.h>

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

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
