#pragma once

#include <QObject>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>

// The merchant's automatic cash-register setting (selling without an open session): its one
// owner, which every screen reads and follows. It starts from the signed-in session record, and
// again from the record of each new session (another user or shop). The one place it is written
// is take() (a value the backend reported, read by the account and selling screens) or
// updateAutomaticCashRegister() (a change the backend accepted): both put it in the session
// record and in its stored copy ("authData"), so that the next start begins from it.
class AutomaticCashRegisterProvider : public QObject {
    Q_OBJECT
public:
    // Asks the backend to change the setting; true when it accepted.
    using UpdateOnBackend = std::function<QCoro::Task<bool>(bool)>;

    // The fourth application-wide holder; the flag starts from the signed-in session record.
    explicit AutomaticCashRegisterProvider(UpdateOnBackend updateOnBackend, QObject* parent = nullptr);

    bool isAutomaticCashRegister() const { return m_isAutomaticCashRegister; }

    // Sets the flag and announces it (nothing is stored).
    void initialize(bool value);
    // The flag the backend reported: set, announced, and kept in the session record and its
    // stored copy.
    void take(bool value);
    // Taken before the backend's flag is read: tells, once the read has answered, whether its
    // value may still be taken. Not when a change was under way when it was taken or has started
    // since: the read may have been answered before the change and would undo it.
    std::function<bool()> beforeRead() const;
    // Announces the start, sends the change, and when the backend accepts: sets the flag and
    // keeps it as take() does. Announces the end in every case; false when the backend refused
    // or the call failed.
    QCoro::Task<bool> updateAutomaticCashRegister(bool value);

signals:
    void changed();

private:
    // Puts the flag in the session record and its stored copy.
    static QCoro::Task<> keep(bool value);

    UpdateOnBackend m_updateOnBackend;
    bool m_isAutomaticCashRegister = false;
    // The changes started, shared with the reads that outlive the provider; one under way.
    std::shared_ptr<quint64> m_changesStarted = std::make_shared<quint64>(0);
    int m_changesRunning = 0;
};
