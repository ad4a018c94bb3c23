#pragma once

#include "app/data/writes/payout_write.h"
#include "app/presentation/state/merchant_state.h"

#include <QObject>

#include <optional>

class MerchantBloc;
class OwnRequest;
class WriteFollower;

// The session's payout request, kept beside the request machine rather than in the payouts
// screen: a screen closed while its payout runs does not take it along. The payout goes through
// the write pipeline (entered in the record of unsettled writes, looked up at once when its reply
// tells nothing, then in the background until it settles): while it is unknown, no payout is
// sent, from any screen or after a restart.
class PayoutLedger : public QObject {
    Q_OBJECT
public:
    // The machine's ledger, made at the first call (it goes with the machine).
    static PayoutLedger& of(MerchantBloc& bloc);

    // The one payout request of the session: one runs at a time, whichever screen sent it.
    OwnRequest& request() const { return *m_request; }

    enum class Sent {
        sent,      // given to the pipeline
        unsettled, // another payout is running, or recorded and not settled: nothing was sent
    };
    Sent send(const PayoutAttempt& attempt);

    // The payout recorded and not settled (sent and running, or unknown), if any.
    static std::optional<UnsettledWrite> unsettled();
    // Every payout's settle, whoever settled it (its own answer included).
    WriteFollower* payouts() const { return m_payouts; }
    // Looks the unknown payout up at once (the merchant asked); nothing when none is unknown or a
    // look-up of it runs.
    void lookUpNow();
    bool isLookingUp() const { return m_lookingUp; }

signals:
    // The payout's request ended without an answer that tells, and the look-up made at once
    // could not tell either: it stays unknown (the record follows it).
    void stillUnknown(const UnsettledWrite& write, const QString& failure);
    // The payout was not filed: refused (the backend's words), nothing sent, or held by an
    // earlier payout being checked; what the merchant reads.
    void notFiled(const QString& message);

private:
    explicit PayoutLedger(MerchantBloc& bloc);
    void onEnded(const MerchantStatePtr& last);
    QCoro::Task<> lookUp(qint64 id, QString failure);

    MerchantBloc& m_bloc;
    OwnRequest* m_request;
    WriteFollower* m_payouts;
    bool m_lookingUp = false;
};
