#pragma once

#include "app/data/models/pos/reversal_model.h"
#include "app/data/writes/unsettled_writes.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>
#include <vector>

// A payout request (kind "payout", target "payout": one at a time while one is unknown). Just
// before it is sent, the pending payouts are read (the pipeline's "before"). One whose reply told
// nothing (a reply lost to a time-out or a closed connection, a server error) may have been filed:
// it is looked up in the pending payouts by what identifies it: the amount, the number when one
// was chosen, and not being one of the pending payouts listed before it was sent. Not pending, it
// may have been paid out already: the finished payouts are looked at next, where nothing tells it
// from an earlier one of the same amount and number.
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

    // As kept in the record of unsettled writes (kind payout, target payoutTarget), so that it is
    // looked up the same way after the screen went or the program started again.
    rec::Json toIdentity() const;
    static std::optional<PayoutAttempt> fromIdentity(const rec::Json& identity);
    static constexpr const char* payoutTarget = "payout";

private:
    bool isOfThisRequest(const ReversalModel& payout) const;
};

// The look-up of a recorded payout. Found (what the record holds: "found" = "filed", "ambiguous" or
// "amongFinished") when a pending payout can only be it, or when one like it is pending and no
// list before tells it from an earlier one (the merchant checks the list). One like it among the
// finished payouts may be an earlier one: it counts only once the settle time has passed (absent
// before: "not yet"), when a payout still pending would have shown. No answer when a list did not
// come.
QCoro::Task<WriteLookUp<rec::Json>> lookUpRecordedPayout(UnsettledWrite write);

struct WriteKind;
struct WriteOrder;

namespace PayoutWrite {

// The kind's name, as stored in the record of unsettled writes.
inline constexpr const char* kind = "payout";

// The payout as the pipeline sends it. Done holds the backend's "message".
WriteOrder order(const PayoutAttempt& attempt);
WriteKind writeKind();

} // namespace PayoutWrite
