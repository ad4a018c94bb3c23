#pragma once

#include "app/data/models/record.h"

#include <QObject>

#include <qcoro/qcorotask.h>

#include <optional>

// The merchant's wallet balance: its one owner, which every screen that shows it or checks an
// amount against it follows (the account screen, the payouts, the orders and ticket screens through
// the machine's balance request). The figure itself is the process-wide accountBalance.
//
// One read at a time: a refresh asked for while one runs waits for it and is followed by one more
// read, so that a refresh asked after a payout never takes a figure read before it. A read that
// fails keeps the last figure and marks it unchecked until a read succeeds.
class AccountBalanceHolder : public QObject {
    Q_OBJECT
public:
    static AccountBalanceHolder& instance();

    std::optional<rec::Number> balance() const;
    bool isRefreshing() const { return m_reading; }
    // The last read failed: balance() is the last figure read.
    bool isUnchecked() const { return m_unchecked; }

    // Reads the balance from the backend; gives the figure read, or none when the read failed.
    QCoro::Task<std::optional<rec::Number>> refresh();

signals:
    void changed();
    void readEnded();

private:
    AccountBalanceHolder() = default;

    bool m_reading = false;
    bool m_readAgain = false;
    bool m_unchecked = false;
    bool m_lastReadFailed = false;
};
