#pragma once

#include "app/data/writes/payout_write.h"
#include "app/presentation/state/merchant_state.h"

#include <QObject>

#include <optional>

class MerchantBloc;
class OwnRequest;

// The session's payout request, kept beside the request machine rather than in the payouts
// screen, and the payout's place in the record of unsettled writes: a screen closed while its
// payout runs does not take them along. The ledger enters each payout in the record before it is
// sent, settles it on an answer that tells, and otherwise leaves it unknown and has it looked up
// at once (then in the background until it settles): while it is unknown, no payout is sent,
// from any screen or after a restart.
class PayoutLedger : public QObject {
    Q_OBJECT
public:
    // The machine's ledger, made at the first call (it goes with the machine).
    static PayoutLedger& of(MerchantBloc& bloc);

    // The one payout request of the session: one runs at a time, whichever screen sent it.
    OwnRequest& request() const { return *m_request; }

    enum class Sent {
        sent,      // entered in the record and sent
        unsettled, // another payout is recorded and not settled: nothing was sent
        notSent,   // the record cannot be written: nothing was sent
    };
    Sent send(const PayoutAttempt& attempt);

    // The payout recorded and not settled (sent and running, or unknown), if any.
    static std::optional<UnsettledWrite> unsettled();
    // Looks the unknown payout up at once (the merchant asked); nothing when none is unknown or a
    // look-up of it runs.
    void lookUpNow();
    bool isLookingUp() const { return m_lookingUp; }

signals:
    // The payout's request ended without an answer that tells, and the look-up made at once
    // could not tell either: it stays unknown (the record follows it).
    void stillUnknown(const UnsettledWrite& write, const QString& failure);

private:
    explicit PayoutLedger(MerchantBloc& bloc);
    void onEnded(const MerchantStatePtr& last);
    QCoro::Task<> lookUp(qint64 id, QString failure);

    MerchantBloc& m_bloc;
    OwnRequest* m_request;
    std::optional<qint64> m_sent; // the write of the request running
    bool m_lookingUp = false;
    // The request's own end is settling its write (the balance is read once for it).
    bool m_ending = false;
};
