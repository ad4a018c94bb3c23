/*
 * Decides whether a cash-in took effect by comparing what was sent, and the sale's state before
 * it, with the sale read again. An order stores that knowledge as a JSON identity; a look-up
 * rebuilds it from there, fetches the sale and weighs the evidence from the most telling to the
 * least. A separate path turns the settled write's JSON into the result the desk expects.
 */
#include "app/data/writes/cash_in_look_up.h"

#include "app/data/requests/sale_requests.h"
#include "app/data/writes/write_kinds.h"
#include "app/data/writes/write_pipeline.h"
#include "app/utils/app_log.h"

#include <cmath>

namespace {

bool sameAmount(double a, double b)
{
    // Sums of doubles are rarely exact (0.1 + 0.2 is not 0.3), so a gap under half a hundredth
    // counts as equal.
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
    // No amount and an amount of 0 both store 0 in the payment; this flag sends them to the
    // cashed-in mark instead of the payment lines.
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
    // Left out when not known, so that reading it back gives none and not a paid amount of 0.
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
    // What the sale was paid just before the send (the pipeline's evidence), else at the press.
    const auto before = identity.find("before");
    // The later reading wins because another payment may land between the press and the send. Paid
    // 20 at the press, 50 just before sending 30: a total of 80 fits 50 + 30, not 20 + 30.
    if (before != identity.end() && before->is_object() && before->contains("paidBefore") && (*before)["paidBefore"].is_number())
        sent.paidBefore = (*before)["paidBefore"].get<double>();
    else if (identity.contains("paidBefore") && identity["paidBefore"].is_number())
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
        // Still pending proves nothing was recorded only when the sale's state before the send is
        // known.
        return stillPending && sent.payment.owedBefore ? WriteOutcome::notDone : WriteOutcome::unknown;
    }
    const WriteOutcome byLines = salePaymentOutcome(sent.payment, now);
    if (byLines != WriteOutcome::unknown)
        return byLines;
    // Reached when the lines could not tell. The total decides only for a sale that lists no
    // lines: 40 paid before and 10 sent must now read 50.
    if (!SalePaymentSent::linesOf(now) && sent.paidBefore
        && sameAmount(now.totalPaid.toDouble(), *sent.paidBefore + sent.payment.amount))
        return WriteOutcome::done;
    // With nothing known from before, the mark is the last evidence; when the earlier debt is
    // known, the mark alone is not enough, as another payment may have set it.
    if (!sent.payment.owedBefore && now.isCashedIn == true)
        return WriteOutcome::done;
    return WriteOutcome::unknown;
}

QCoro::Task<WriteLookUp<SaleHistoryModel>> lookUpCashIn(CashInSent sent)
{
    WriteLookUp<SaleHistoryModel> held = co_await SaleRequests::lookUpSaleById(sent.payment.saleId);
    if (!held.record)
        co_return WriteLookUp<SaleHistoryModel>::noAnswer(); // unanswered, or the sale is gone
    // The outcome that came with the read is replaced: finding the sale says nothing yet of the
    // cash-in.
    held.outcome = cashInOutcome(sent, *held.record);
    co_return held;
}

namespace CashInWrite {

namespace {

QCoro::Task<WriteLookUp<rec::Json>> lookUp(UnsettledWrite write)
{
    const WriteLookUp<SaleHistoryModel> held = co_await lookUpCashIn(CashInSent::fromIdentity(write.identity));
    co_return WriteLookUp<rec::Json>{held.outcome, held.record ? std::optional<rec::Json>(held.record->toMap()) : std::nullopt};
}

} // namespace

WriteOrder order(const QString& saleId, const Payment& payment, const std::optional<SaleHistoryModel>& saleAtPress)
{
    WriteOrder order;
    order.kind = QString::fromLatin1(CashInWrite::kind);
    order.target = salePaymentTarget(saleId);
    order.identity = CashInSent::of(saleId, payment.amount, payment.paymentReference, saleAtPress).toIdentity();
    // The lambda keeps copies of the sale id and payment, since it runs after this function has
    // returned.
    order.send = [saleId, payment](rec::Json) {
        return SaleRequests::sendCashIn(saleId, payment.amount, payment.isGift, payment.loyaltyCardReference, payment.method,
                                            payment.paymentReference, payment.transactionTypeCode);
    };
    return order;
}

CashInSaleResult resultOf(const QString& saleId, const rec::Json& held, bool foundByLookUp)
{
    CashInSaleResult result;
    // Set before anything is parsed, so that a done cash-in whose JSON does not read still returns
    // a success with its sale id.
    result.isSuccess = true;
    result.saleId = saleId;
    if (!held.is_object())
        return result;
    try {
        if (!foundByLookUp) {
            // The parsed answer replaces the whole result, the success flag included, hence the
            // sale id put back when the answer has none.
            result = CashInSaleResult::fromResponse(QString::fromStdString(held.dump()));
            if (!result.saleId)
                result.saleId = saleId;
            return result;
        }
        // The sale read by the look-up: its figures, as the answer would have given them.
        const SaleHistoryModel sale = SaleHistoryModel::fromMap(held);
        result.saleReference = sale.reference;
        result.sellerName = sale.sellerName;
        result.totalAmount = sale.totalAmount;
        result.paidAmount = sale.totalPaid;
        result.remainingAmount = sale.remainingAmount;
    } catch (const std::exception& error) {
        qCWarning(appLog) << "What a cash-in holds does not read:" << error.what();
    }
    return result;
}

WriteKind writeKind()
{
    WriteKind kind = WriteKind::named(CashInWrite::kind, "L'encaissement", false, "The cash-in");
    kind.readBefore = &SalePaymentWrite::saleBefore;
    kind.lookUp = &lookUp;
    return kind;
}

} // namespace CashInWrite
