#pragma once

#include "app/data/models/record.h"

#include <QObject>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

class SessionReadRun;

// The merchant's wallet balance: its one owner, which every screen that shows it or checks an
// amount against it follows (the account screen, the payouts, the orders and ticket screens through
// the machine's balance request).
//
// One read at a time in a session: a refresh asked for while one runs waits for it and is
// followed by one more read, so that a refresh asked after a payout never takes a figure read
// before it. A read that fails keeps the last figure and marks it unchecked until a read
// succeeds. The figure belongs to the signed-in session: a new session (a sign-out, another user
// or shop) starts without one; a read sent before it changes nothing, asks nothing more, and
// neither holds up nor answers the new session's own read.
class AccountBalanceHolder : public QObject {
    Q_OBJECT
public:
    static AccountBalanceHolder& instance();

    std::optional<rec::Number> balance() const { return m_balance; }
    bool isRefreshing() const { return m_reading != nullptr; }
    // The last read failed: balance() is the last figure read.
    bool isUnchecked() const { return m_unchecked; }

    // Reads the balance from the backend; gives the figure read, or none when the read failed
    // (or the session that asked ended meanwhile).
    QCoro::Task<std::optional<rec::Number>> refresh();
    // Forgets the figure (the session that read it has ended).
    void clear();

signals:
    void changed();

private:
    AccountBalanceHolder();
    QCoro::Task<> readUntilNoneIsAsked(std::shared_ptr<SessionReadRun> reading);

    std::optional<rec::Number> m_balance;
    std::shared_ptr<SessionReadRun> m_reading; // the signed-in session's, while it reads
    bool m_unchecked = false;
    bool m_lastReadFailed = false;
};
