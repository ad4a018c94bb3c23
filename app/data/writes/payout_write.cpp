/*
 * Describes a payout request to the write pipeline and works out, when its reply told nothing,
 * whether the backend filed it. The pending list read before the send becomes part of the recorded
 * identity, from which the look-up rebuilds the attempt. That attempt is compared with the payouts
 * pending now and, only if none fits, with the finished ones. The list before is what turns a mere
 * likeness into a certain match.
 */
#include "app/data/writes/payout_write.h"

#include "app/data/requests/order_requests.h"
#include "app/data/writes/write_kinds.h"
#include "app/data/writes/write_pipeline.h"

#include <algorithm>
#include <cmath>

// The listed amount is rounded to a whole number first, so 1499.6 matches a request of 1500. The
// finite check has to come before the rounding, which has no defined result for NaN or infinity.
// Without a chosen number, a payout to any beneficiary fits.
bool PayoutAttempt::isOfThisRequest(const ReversalModel& payout) const
{
    const double listed = payout.reversalAmount.toDouble();
    return std::isfinite(listed) && std::llround(listed) == amount && (!number || payout.beneficiaryNumber == *number);
}

PayoutAttempt::Found PayoutAttempt::lookUp(const std::vector<ReversalModel>& pending) const
{
    // False for each payout when no list before is held, so that each one like the request stays a
    // candidate and the result becomes ambiguous. With a list before of one 5000 payout to A, and
    // 5000 to A and to B pending now, a request of 5000 without a number has B as its candidate:
    // filed.
    const auto listedBefore = [this](const ReversalModel& payout) {
        return pendingBefore && std::find(pendingBefore->begin(), pendingBefore->end(), payout) != pendingBefore->end();
    };
    const bool candidate = std::any_of(pending.begin(), pending.end(),
                                       [&](const ReversalModel& payout) { return isOfThisRequest(payout) && !listedBefore(payout); });
    if (!candidate)
        return Found::notFiled;
    return pendingBefore ? Found::filed : Found::ambiguous;
}

PayoutAttempt::Found PayoutAttempt::lookUpFinished(const std::vector<ReversalModel>& finished) const
{
    const bool alike = std::any_of(finished.begin(), finished.end(), [this](const ReversalModel& payout) { return isOfThisRequest(payout); });
    return alike ? Found::amongFinished : Found::notFiled;
}

rec::Json PayoutAttempt::toIdentity() const
{
    rec::Json identity = rec::Json::object();
    identity["amount"] = amount;
    // Written as null rather than left out, because reading the identity back requires the key to
    // be there.
    identity["number"] = number ? rec::Json(number->toStdString()) : rec::Json();
    if (pendingBefore) {
        rec::Json listed = rec::Json::array();
        for (const ReversalModel& payout : *pendingBefore)
            listed.push_back(payout.toMap());
        identity["pendingBefore"] = std::move(listed);
    } else {
        // Null means that no list came, while an empty array means that nothing was pending: a
        // match is ambiguous in the first case and certain in the second.
        identity["pendingBefore"] = rec::Json();
    }
    return identity;
}

std::optional<PayoutAttempt> PayoutAttempt::fromIdentity(const rec::Json& identity)
{
    // A missing amount or a listed payout that throws while being read drops the whole attempt, so
    // the look-up gives no answer instead of comparing with half of the evidence.
    try {
        PayoutAttempt attempt;
        attempt.amount = identity.at("amount").get<qint64>();
        if (const rec::Json& number = identity.at("number"); number.is_string())
            attempt.number = QString::fromStdString(number.get<std::string>());
        // The pipeline's evidence; "pendingBefore" as the screen kept it before the pipeline did.
        for (const char* key : {"before", "pendingBefore"}) {
            // A key that is absent or holds null passes the turn to the next one; if neither holds
            // an array, the list before stays unset.
            const auto listed = identity.find(key);
            if (listed == identity.end() || !listed->is_array())
                continue;
            // Set before the loop so that an empty array gives an empty list, not a missing one.
            attempt.pendingBefore.emplace();
            for (const rec::Json& payout : *listed)
                attempt.pendingBefore->push_back(ReversalModel::fromMap(payout));
            break;
        }
        return attempt;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

QCoro::Task<WriteLookUp<rec::Json>> lookUpRecordedPayout(UnsettledWrite write)
{
    const std::optional<PayoutAttempt> attempt = PayoutAttempt::fromIdentity(write.identity);
    if (!attempt)
        co_return WriteLookUp<rec::Json>::noAnswer();
    const auto foundAs = [](const char* found) { return WriteLookUp<rec::Json>::found(rec::Json{{"found", found}}); };
    const std::optional<std::vector<ReversalModel>> pending = co_await OrderRequests::pendingReversalsRequest();
    if (!pending)
        co_return WriteLookUp<rec::Json>::noAnswer();
    switch (attempt->lookUp(*pending)) {
    case PayoutAttempt::Found::filed:
        co_return foundAs("filed");
    case PayoutAttempt::Found::ambiguous:
        co_return foundAs("ambiguous");
    // The pending look-up does not return amongFinished; it is named so that the switch covers
    // each enumerator.
    case PayoutAttempt::Found::notFiled:
    case PayoutAttempt::Found::amongFinished:
        break;
    }
    const std::optional<std::vector<ReversalModel>> finished = co_await OrderRequests::finishedReversalsRequest();
    if (!finished)
        co_return WriteLookUp<rec::Json>::noAnswer();
    if (attempt->lookUpFinished(*finished) == PayoutAttempt::Found::amongFinished && UnsettledWrites::instance().isPastSettleTime(write))
        co_return foundAs("amongFinished");
    co_return WriteLookUp<rec::Json>::absent();
}

namespace PayoutWrite {

namespace {

// The pending payouts listed now; none when the list does not come.
QCoro::Task<std::optional<rec::Json>> pendingNow(rec::Json)
{
    const std::optional<std::vector<ReversalModel>> pending = co_await OrderRequests::pendingReversalsRequest();
    // Nothing, not an empty array, when the list fails: an empty array would claim that no payout
    // was pending and make a later match look certain.
    if (!pending)
        co_return std::nullopt;
    rec::Json listed = rec::Json::array();
    for (const ReversalModel& payout : *pending)
        listed.push_back(payout.toMap());
    co_return listed;
}

} // namespace

WriteOrder order(const PayoutAttempt& attempt)
{
    WriteOrder order;
    order.kind = QString::fromLatin1(PayoutWrite::kind);
    order.target = QString::fromLatin1(PayoutAttempt::payoutTarget);
    PayoutAttempt sent = attempt;
    sent.pendingBefore.reset(); // read by the pipeline just before the send
    order.identity = sent.toIdentity();
    // The identity conversion writes a null there for the list just cleared; the key is removed,
    // leaving the amount and the number.
    order.identity.erase("pendingBefore");
    order.send = [amount = attempt.amount, number = attempt.number](rec::Json) { return OrderRequests::sendPayout(amount, number); };
    return order;
}

WriteKind writeKind()
{
    WriteKind kind = WriteKind::named(PayoutWrite::kind, "La demande de reversement", true, "The payout request");
    // These two belong together: the array read here has the form, one map per payout, that the
    // look-up's reading of the identity expects under "before".
    kind.readBefore = &pendingNow;
    kind.lookUp = &lookUpRecordedPayout;
    return kind;
}

} // namespace PayoutWrite
