#include "app/presentation/screens/account/payout_attempt.h"

#include <algorithm>
#include <cmath>

PayoutAttempt::Found PayoutAttempt::lookUp(const std::vector<ReversalModel>& pending) const
{
    const auto sameRequest = [this](const ReversalModel& payout) {
        const double listed = payout.reversalAmount.toDouble();
        return std::isfinite(listed) && std::llround(listed) == amount && (!number || payout.beneficiaryNumber == *number);
    };
    const auto listedBefore = [this](const ReversalModel& payout) {
        return pendingBefore && std::find(pendingBefore->begin(), pendingBefore->end(), payout) != pendingBefore->end();
    };
    const bool candidate = std::any_of(pending.begin(), pending.end(),
                                       [&](const ReversalModel& payout) { return sameRequest(payout) && !listedBefore(payout); });
    if (!candidate)
        return Found::notFiled;
    return pendingBefore ? Found::filed : Found::ambiguous;
}
