/*
 * Tells whether a payment reached its sale by comparing the sale's payment lines before the send
 * with those read afterwards. `order` stores a `SalePaymentSent` as the write's JSON identity, and
 * `saleBefore` supplies a fresher reading of the sale as evidence. On a look-up, `fromIdentity`
 * merges the two, `lookUpSalePayment` reads the sale once and `salePaymentOutcome` judges it.
 * `toIdentity`, `fromIdentity` and `saleBefore` share the keys "owedBefore" and "linesBefore", so
 * a key renamed in one must be renamed in the others.
 */
#include "app/data/writes/sale_payment_look_up.h"

#include "app/data/requests/sale_requests.h"
#include "app/data/writes/unsettled_writes.h"
#include "app/data/writes/write_kinds.h"
#include "app/data/writes/write_pipeline.h"

#include <QStringList>

#include <algorithm>
#include <cmath>

namespace {

// What tells one payment line from another: its id, else what it reads (its status may change).
QString paymentLineKey(const TransactionModel& line)
{
    // The "id:" prefix keeps a key made from an id apart from one made from the line's contents,
    // which begins with the amount.
    const QString id = line.beneficiaryTransactionId.trimmed();
    if (!id.isEmpty())
        return QStringLiteral("id:") + id;
    // Two fixed decimals make 1500 and 1500.0 the same "1500.00". The 0x1f separator keeps
    // neighbouring fields apart, so "ab" then "c" never reads like "a" then "bc".
    return QStringList{QString::number(line.amount.toDouble(), 'f', 2), line.reference.value_or(QString()).trimmed(),
                       line.providerReference.value_or(QString()).trimmed(), line.transactiondate.trimmed(),
                       line.method.trimmed()}
        .join(QChar(0x1f));
}

// Only the line's side is trimmed here, so the caller passes a trimmed reference. It must also
// rule out an empty one first: a line without a reference reads as empty text and would match it.
bool carriesReference(const TransactionModel& line, const QString& reference)
{
    return line.reference.value_or(QString()).trimmed() == reference
           || line.providerReference.value_or(QString()).trimmed() == reference;
}

// Absorbs the rounding of doubles: 10.004 matches 10.00, while 10.01 does not.
bool paymentAmountsMatch(double a, double b)
{
    return std::abs(a - b) < 0.005;
}

} // namespace

std::optional<std::vector<TransactionModel>> SalePaymentSent::linesOf(const SaleHistoryModel& sale)
{
    // An empty list and no list mean different things to the callers. With nothing paid, the empty
    // list is a known fact and any later line is new; with 5000 paid and no line, nothing can be
    // concluded from the lines.
    if (sale.beneficiaryTransactions.empty() && sale.totalPaid.toDouble() > 0.005)
        return std::nullopt;
    return sale.beneficiaryTransactions;
}

rec::Json SalePaymentSent::toIdentity() const
{
    rec::Json identity{{"saleId", rec::toStd(saleId)},
                       {"amount", amount},
                       {"reference", rec::toStd(reference)},
                       {"mobileMoneyPush", mobileMoneyPush},
                       {"followUp", followUp}};
    // What is empty or not known is left out instead of written as a blank, so that it reads back
    // as not known.
    if (!typeCode.isEmpty())
        identity["typeCode"] = rec::toStd(typeCode);
    if (!method.isEmpty())
        identity["method"] = rec::toStd(method);
    if (owedBefore)
        identity["owedBefore"] = *owedBefore;
    // An empty array is still written: it says the sale held no line, whereas a missing key says
    // its lines were not known.
    if (linesBefore) {
        rec::Json lines = rec::Json::array();
        for (const TransactionModel& line : *linesBefore)
            lines.push_back(line.toMap());
        identity["linesBefore"] = std::move(lines);
    }
    return identity;
}

SalePaymentSent SalePaymentSent::fromIdentity(const rec::Json& identity)
{
    SalePaymentSent sent;
    if (!identity.is_object())
        return sent;
    sent.saleId = rec::anyTextOr(rec::at(identity, "saleId"));
    sent.reference = rec::anyTextOr(rec::at(identity, "reference"));
    // The type is tested first because `get<double>` throws on text or null; the amount then stays
    // 0.
    if (identity.contains("amount") && identity["amount"].is_number())
        sent.amount = identity["amount"].get<double>();
    // Only a JSON boolean true counts; a 1 or the text "true" reads as false.
    sent.mobileMoneyPush = identity.contains("mobileMoneyPush") && identity["mobileMoneyPush"] == true;
    sent.followUp = identity.contains("followUp") && identity["followUp"] == true;
    sent.typeCode = rec::anyTextOr(rec::at(identity, "typeCode"));
    sent.method = rec::anyTextOr(rec::at(identity, "method"));
    // What the sale held just before the send (the pipeline's evidence), else what the screen knew.
    const auto before = identity.find("before");
    // Each key falls back on its own. If "before" holds "owedBefore" but no "linesBefore", the
    // amount owed comes from the fresh reading and the lines from what the screen knew.
    const auto held = [&identity, &before](const char* key) -> const rec::Json* {
        if (before != identity.end() && before->is_object() && before->contains(key))
            return &(*before)[key];
        return identity.contains(key) ? &identity[key] : nullptr;
    };
    if (const rec::Json* owed = held("owedBefore"); owed && owed->is_number())
        sent.owedBefore = owed->get<double>();
    if (const rec::Json* listed = held("linesBefore"); listed && listed->is_array()) {
        std::vector<TransactionModel> lines;
        for (const rec::Json& line : *listed)
            lines.push_back(TransactionModel::fromMap(line));
        sent.linesBefore = std::move(lines);
    }
    return sent;
}

// Trimmed so that the same id with stray spaces gives the same target.
QString salePaymentTarget(const QString& saleId)
{
    return QStringLiteral("sale:") + saleId.trimmed();
}

// Takes the earlier lines away from the current ones, looks for the payment among the rest, and
// answers notDone only when nothing at all has moved.
WriteOutcome salePaymentOutcome(const SalePaymentSent& sent, const SaleHistoryModel& now)
{
    const std::optional<std::vector<TransactionModel>> listed = SalePaymentSent::linesOf(now);
    if (!listed)
        return WriteOutcome::unknown;
    // The lines the sale did not hold before (all of them when those were not known), each line
    // held before taken away once.
    std::vector<TransactionModel> fresh = *listed;
    // One erasure for each earlier line keeps count of identical payments: with two equal lines
    // before and three now, one stays as new. Erasing every match would hide a repeated payment.
    if (sent.linesBefore) {
        for (const TransactionModel& earlier : *sent.linesBefore) {
            const QString key = paymentLineKey(earlier);
            const auto same = std::find_if(fresh.begin(), fresh.end(),
                                           [&key](const TransactionModel& line) { return paymentLineKey(line) == key; });
            if (same != fresh.end())
                fresh.erase(same);
        }
    }
    const QString reference = sent.reference.trimmed();
    const auto isThisOne = [&sent, &reference](const TransactionModel& line) {
        if (line.transactionstatus.trimmed() == QLatin1String("02")) // cancelled: no payment just made
            return false;
        // The amount is not compared for a push, and a push without a reference can never be found
        // done.
        if (sent.mobileMoneyPush)
            return !reference.isEmpty() && carriesReference(line, reference);
        // A reference settles the matter without falling back to the amount alone: for 5000 sent
        // under "R1", a new line "R1" of 3000 does not match, nor does a 5000 line under another
        // reference.
        if (!reference.isEmpty())
            return carriesReference(line, reference) && paymentAmountsMatch(line.amount.toDouble(), sent.amount);
        // By its amount alone only among lines known to be new.
        return sent.linesBefore.has_value() && paymentAmountsMatch(line.amount.toDouble(), sent.amount);
    };
    if (std::any_of(fresh.begin(), fresh.end(), isThisOne))
        return WriteOutcome::done;
    // `fresh` still holds new lines that did not match, cancelled ones included, so any of them
    // rules out notDone. With 8000 owed before and no new line, 8000 now is notDone, but 5000 now
    // stays unknown because something else changed.
    if (!sent.mobileMoneyPush && sent.linesBefore && fresh.empty() && sent.owedBefore
        && paymentAmountsMatch(now.remainingAmount.toDouble(), *sent.owedBefore))
        return WriteOutcome::notDone;
    return WriteOutcome::unknown;
}

// `sent` is taken by value so that it lives in the coroutine's frame across the wait. The outcome
// that came with the reading is replaced by the one judged from the payment lines.
QCoro::Task<WriteLookUp<SaleHistoryModel>> lookUpSalePayment(SalePaymentSent sent)
{
    WriteLookUp<SaleHistoryModel> held = co_await SaleRequests::lookUpSaleById(sent.saleId);
    if (!held.record)
        co_return WriteLookUp<SaleHistoryModel>::noAnswer();
    held.outcome = salePaymentOutcome(sent, *held.record);
    co_return held;
}

namespace SalePaymentWrite {

QCoro::Task<std::optional<rec::Json>> saleBefore(rec::Json identity)
{
    const QString saleId = rec::anyTextOr(rec::at(identity, "saleId"));
    const WriteLookUp<SaleHistoryModel> read = co_await SaleRequests::lookUpSaleById(saleId);
    if (!read.record)
        co_return rec::Json::object(); // not read: what the screen knew of it tells the payment
    // Going through `toIdentity` gives the evidence the exact form `fromIdentity` reads. Only two
    // keys are copied, since the other fields of `before` hold mere defaults, such as an amount of
    // 0, that say nothing of the payment.
    SalePaymentSent before;
    before.owedBefore = read.record->remainingAmount.toDouble();
    before.linesBefore = SalePaymentSent::linesOf(*read.record);
    const rec::Json held = before.toIdentity();
    rec::Json evidence = rec::Json::object();
    for (const char* key : {"owedBefore", "linesBefore"}) {
        if (held.contains(key))
            evidence[key] = held[key];
    }
    evidence["paidBefore"] = read.record->totalPaid.toDouble();
    co_return evidence;
}

namespace {

// Turns the typed look-up into the JSON form the write kind takes, keeping the outcome and, when
// there is one, the sale read.
QCoro::Task<WriteLookUp<rec::Json>> lookUp(UnsettledWrite write)
{
    const WriteLookUp<SaleHistoryModel> held = co_await lookUpSalePayment(SalePaymentSent::fromIdentity(write.identity));
    co_return WriteLookUp<rec::Json>{held.outcome, held.record ? std::optional<rec::Json>(held.record->toMap()) : std::nullopt};
}

} // namespace

WriteKind writeKind()
{
    WriteKind kind = WriteKind::named(SalePaymentWrite::kind, "Le paiement", false, "The payment");
    kind.readBefore = &saleBefore;
    kind.lookUp = &lookUp;
    kind.hasFollowUp = true; // on the selling screen: the rest of the sale, its receipt
    return kind;
}

WriteOrder order(const SalePaymentSent& sent, const CreateTransactionModel& payment, const DirectPaymentModel& direct)
{
    WriteOrder order;
    order.kind = QString::fromLatin1(kind);
    order.target = salePaymentTarget(sent.saleId);
    order.identity = sent.toIdentity();
    // The request is captured by value because it may be sent after the caller's objects are gone.
    // It is built from these copies, not from the identity, which only serves to recognise the
    // payment later.
    order.send = [payment, direct](rec::Json) { return SaleRequests::sendSale(payment, direct); };
    return order;
}

} // namespace SalePaymentWrite
