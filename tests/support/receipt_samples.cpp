/*
 * Builds fixed sale and merchant data, the same on each call, so that receipt tests can compare
 * output against known text and amounts.
 */
#include "support/receipt_samples.h"

ReceiptTicketData sampleSale()
{
    ReceiptTicketData receipt;
    receipt.saleReference = QStringLiteral("V-0042");
    receipt.date = QDateTime(QDate(2026, 12, 13), QTime(20, 7, 33));
    receipt.sellerName = QStringLiteral("Fatou");
    receipt.cashierName = QStringLiteral("Koffi");
    receipt.customerName = QStringLiteral("Moussa Diallo");
    receipt.lines = {
        {QStringLiteral("Riz parfumé 5kg"), 3, 1250, {}},
        {QStringLiteral("Huile"), 1.5, 1000, {}},
        {QStringLiteral("Pack petit-déjeuner complet"), 1, 5000,
         {{QStringLiteral("Café moulu"), 1}, {QStringLiteral("Lait"), 2}}},
    };
    // The amounts agree with the lines: 3 x 1250 + 1.5 x 1000 + 5000 = 10250, and 250 of taxes
    // makes 10500. With 12000 received the change is 1500. Editing a line means redoing these
    // sums.
    receipt.subtotal = 10250;
    receipt.taxes = 250;
    receipt.total = 10500;
    receipt.amountReceived = 12000;
    receipt.remainingAmount = 0;
    // Asks for the remaining line even though the amount left is 0.
    receipt.showRemainingLine = true;
    receipt.changeCreditedToCard = true;
    receipt.loyaltyPointsAdded = 15;
    receipt.footerMessage = QStringLiteral("MERCI DE VOTRE FIDÉLITÉ, À BIENTÔT !");
    return receipt;
}

ReceiptMerchant sampleMerchant()
{
    return {QStringLiteral("Boutique Awa"), QStringLiteral("Rue 12, Lomé"), QStringLiteral("90 00 00 01")};
}
