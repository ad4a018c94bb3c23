// Building the ESC/POS stream of a 40-line receipt on 80 mm paper, reported as receipts per
// second. The goal is at least 10 000 a second, so that the serial line, never the layout,
// sets the pace of printing.
#include "app/services/printing/escpos_receipt_layout.h"

#include <benchmark/benchmark.h>

namespace {

ReceiptTicketData fortyLineReceipt()
{
    ReceiptTicketData receipt;
    receipt.saleReference = QStringLiteral("V-2026-000123");
    receipt.date = QDateTime(QDate(2026, 12, 13), QTime(20, 7, 33));
    receipt.sellerName = QStringLiteral("Fatou Ndiaye");
    receipt.customerName = QStringLiteral("Moussa Diallo");
    for (int i = 0; i < 40; ++i) {
        const double price = 250 + 75 * i;
        receipt.lines.push_back({QStringLiteral("Produit n°%1 épicé à la crème").arg(i), double(1 + i % 3), price, {}});
        receipt.subtotal += receipt.lines.back().lineTotal();
    }
    receipt.total = receipt.subtotal;
    receipt.amountReceived = receipt.total + 1000;
    receipt.footerMessage = QStringLiteral("MERCI DE VOTRE FIDÉLITÉ, À BIENTÔT ! Échanges sous 48 heures avec ce ticket.");
    return receipt;
}

void BM_Build40LineReceipt80mm(benchmark::State& state)
{
    ReceiptLayoutSettings settings;
    settings.paper = PaperSize::mm80;
    const EscPosReceiptLayout layout(settings, ReceiptLanguage::french, CapabilityProfile::loadForReceipts());
    const ReceiptTicketData receipt = fortyLineReceipt();
    const ReceiptMerchant merchant{QStringLiteral("Boutique Ndèye Awa"), QStringLiteral("Rue 12, Dakar"),
                                   QStringLiteral("+221 77 000 00 00")};
    for (auto _ : state)
        benchmark::DoNotOptimize(layout.build(receipt, merchant));
    state.SetItemsProcessed(state.iterations()); // items = receipts
}
BENCHMARK(BM_Build40LineReceipt80mm);

} // namespace

BENCHMARK_MAIN();
