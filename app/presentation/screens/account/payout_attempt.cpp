/*
 * Compares a sent payout request with lists of payouts: both look-ups match on amount and number,
 * and the one over the pending list also leaves out the payouts listed before sending.
 */
#include "app/presentation/screens/account/payout_attempt.h"

#include <algorithm>
#include <cmath>

bool PayoutAttempt::isOfThisRequest(const ReversalModel& payout) const
{
    // The listed amount is rounded before comparing, so 4999.6 matches a request for 5000; NaN and
    // infinity are ruled out first because llround gives no meaningful result for them.
    const double listed = payout.reversalAmount.toDouble();
    return std::isfinite(listed) && std::llround(listed) == amount && (!number || payout.beneficiaryNumber == *number);
}

PayoutAttempt::Found PayoutAttempt::lookUp(const std::vector<ReversalModel>& pending) const
{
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
