#pragma once

#include "app/presentation/screens/account/payout_attempt.h"

#include <QObject>

#include <optional>

class MerchantBloc;
class OwnRequest;

// The session's payout request and the one whose outcome is not settled, kept beside the request
// machine rather than in the payouts screen: a screen closed while its payout runs, or while the
// payout's outcome is unknown, does not take them along, so the next payouts screen shows the
// request still running and looks the payout up before it offers a new one.
class PayoutLedger : public QObject {
    Q_OBJECT
public:
    // The machine's ledger, made at the first call (it goes with the machine).
    static PayoutLedger& of(MerchantBloc& bloc);

    // The one payout request of the session: one runs at a time, whichever screen sent it.
    OwnRequest& request() const { return *m_request; }

    // The payout sent and not settled yet: set as it is sent, cleared once it is accepted or a
    // look-up has told whether the backend holds it.
    const std::optional<PayoutAttempt>& unsettled() const { return m_unsettled; }
    void setUnsettled(std::optional<PayoutAttempt> attempt) { m_unsettled = std::move(attempt); }

private:
    explicit PayoutLedger(MerchantBloc& bloc);

    OwnRequest* m_request;
    std::optional<PayoutAttempt> m_unsettled;
};
