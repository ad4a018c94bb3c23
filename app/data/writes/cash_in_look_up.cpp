#include "app/data/writes/cash_in_look_up.h"

#include "app/data/requests/api_requests.h"

#include <cmath>

namespace {

bool sameAmount(double a, double b)
{
    return std::abs(a - b) < 0.005;
}

} // namespace

CashInSent CashInSent::of(const QString& saleId, std::optional<double> amount, const std::optional<QString>& reference,
                          const std::optional<SaleHistoryModel>& saleBefore)
{
    CashInSent sent;
    sent.payment.saleId = saleId;
    sent.payment.amount = amount.value_or(0);
    sent.payment.reference = reference.value_or(QString()).trimmed();
    sent.amountSent = amount && *amount > 0.005;
    if (saleBefore) {
        sent.payment.owedBefore = saleBefore->remainingAmount.toDouble();
        sent.payment.linesBefore = SalePaymentSent::linesOf(*saleBefore);
        sent.paidBefore = saleBefore->totalPaid.toDouble();
    }
    return sent;
}

rec::Json CashInSent::toIdentity() const
{
    rec::Json identity = payment.toIdentity();
    identity["amountSent"] = amountSent;
    if (paidBefore)
        identity["paidBefore"] = *paidBefore;
    return identity;
}

CashInSent CashInSent::fromIdentity(const rec::Json& identity)
{
    CashInSent sent;
    sent.payment = SalePaymentSent::fromIdentity(identity);
    if (!identity.is_object())
        return sent;
    sent.amountSent = identity.contains("amountSent") && identity["amountSent"] == true;
    if (identity.contains("paidBefore") && identity["paidBefore"].is_number())
        sent.paidBefore = identity["paidBefore"].get<double>();
    return sent;
}

WriteOutcome cashInOutcome(const CashInSent& sent, const SaleHistoryModel& now)
{
    const bool stillPending = now.isCashedIn == false;
    if (!sent.amountSent) {
        // The desk offers only sales awaiting cash-in: marked cashed in now, it was this one.
        if (now.isCashedIn == true)
            return WriteOutcome::done;
        return stillPending && sent.payment.owedBefore ? WriteOutcome::notDone : WriteOutcome::unknown;
    }
    const WriteOutcome byLines = salePaymentOutcome(sent.payment, now);
    if (byLines != WriteOutcome::unknown)
        return byLines;
    if (!SalePaymentSent::linesOf(now) && sent.paidBefore
        && sameAmount(now.totalPaid.toDouble(), *sent.paidBefore + sent.payment.amount))
        return WriteOutcome::done;
    if (!sent.payment.owedBefore && now.isCashedIn == true)
        return WriteOutcome::done;
    return WriteOutcome::unknown;
}

QCoro::Task<WriteLookUp<SaleHistoryModel>> lookUpCashIn(CashInSent sent)
{
    WriteLookUp<SaleHistoryModel> held = co_await ApiRequests::lookUpSaleById(sent.payment.saleId);
    if (!held.record)
        co_return WriteLookUp<SaleHistoryModel>::noAnswer(); // unanswered, or the sale is gone
    held.outcome = cashInOutcome(sent, *held.record);
    co_return held;
}
