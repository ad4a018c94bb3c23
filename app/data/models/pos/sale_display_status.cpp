/*
 * Works out the single status a sale is shown with by testing rules in a fixed order, the first
 * that holds deciding. A sale not yet synced comes before a cancelled one, and the amounts are
 * looked at last. A sale that no rule catches counts as validated.
 */
#include "app/data/models/pos/sale_display_status.h"

#include "app/data/models/pos/sale_history_model.h"

#include <algorithm>

namespace {

const QString kCancelledCode = QStringLiteral("02");

} // namespace

bool saleIsCancelled(const SaleHistoryModel& sale)
{
    if (sale.statusCode == kCancelledCode)
        return true;
    const QString status = sale.status.toLower();
    if (status.contains(QLatin1String("annul")) || status.contains(QLatin1String("supprim")))
        return true;
    return std::any_of(sale.beneficiaryTransactions.begin(), sale.beneficiaryTransactions.end(),
                       [](const TransactionModel& payment) { return payment.transactionstatus == kCancelledCode; });
}

SaleDisplayStatus resolveSaleDisplayStatus(const SaleHistoryModel& sale)
{
    if (sale.statusCode == QLatin1String("OFFLINE"))
        return SaleDisplayStatus::notSynced;
    if (saleIsCancelled(sale))
        return SaleDisplayStatus::canceled;
    // An empty isCashedIn is not equal to false, so a sale without that report goes on to the next
    // rules.
    if (sale.isCashedIn == false)
        return SaleDisplayStatus::pendingCashIn;
    if (sale.statusCode == QLatin1String("03"))
        return SaleDisplayStatus::paymentPending;
    if (sale.statusCode == QLatin1String("04"))
        return SaleDisplayStatus::failed;
    // With 300 still to pay a sale is on credit; the same sale as a gift is validated.
    if (!sale.isFullyPaid && sale.remainingAmount.isPositive() && !sale.isGift)
        return SaleDisplayStatus::credit;
    return SaleDisplayStatus::validated;
}
