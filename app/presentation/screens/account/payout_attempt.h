#pragma once

#include "app/data/models/pos/reversal_model.h"

#include <QString>

#include <optional>
#include <vector>

// A payout request whose reply did not say it was accepted: the backend may still have filed it
// (a reply lost to a time-out or a closed connection). It is looked up in the pending payouts by
// what identifies it: the amount, the number when one was chosen, and not being one of the
// pending payouts listed before it was sent. Not pending, it may have been paid out already: the
// finished payouts are looked at next, where nothing tells it from an earlier one of the same
// amount and number.
struct PayoutAttempt {
    qint64 amount = 0;
    std::optional<QString> number;
    // The pending payouts listed before the request was sent; none when no list had come.
    std::optional<std::vector<ReversalModel>> pendingBefore;

    enum class Found {
        filed,     // a pending payout that can only be this one
        notFiled,  // no pending payout of this amount and number
        ambiguous, // one of this amount and number, but without the list before there is no telling
        amongFinished, // a finished payout of this amount and number: this one or an earlier one
    };

    Found lookUp(const std::vector<ReversalModel>& pending) const;
    // notFiled or amongFinished: the finished list holds no payout listed before to tell them apart.
    Found lookUpFinished(const std::vector<ReversalModel>& finished) const;

private:
    bool isOfThisRequest(const ReversalModel& payout) const;
};
