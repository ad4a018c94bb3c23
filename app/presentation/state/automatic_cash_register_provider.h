#pragma once

#include <QObject>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>

// The merchant's automatic cash-register setting (selling without an open session). It starts
// from the signed-in session record; the account and selling screens set it from what the
// backend reports, and the account screen changes it on the backend.
class AutomaticCashRegisterProvider : public QObject {
    Q_OBJECT
public:
    // Asks the backend to change the setting; true when it accepted.
    using UpdateOnBackend = std::function<QCoro::Task<bool>(bool)>;

    // The fourth application-wide holder; the flag starts from the signed-in session record.
    explicit AutomaticCashRegisterProvider(UpdateOnBackend updateOnBackend, QObject* parent = nullptr);

    bool isAutomaticCashRegister() const { return m_isAutomaticCashRegister; }

    // Sets the flag and announces it.
    void initialize(bool value);
    // Taken before the backend's flag is read: tells, once the read has answered, whether its
    // value may still be taken. Not when a change was under way when it was taken or has started
    // since: the read may have been answered before the change and would undo it.
    std::function<bool()> beforeRead() const;
    // Announces the start, sends the change, and when the backend accepts: sets the flag and
    // updates the signed-in session record and its stored copy ("authData"). Announces the end
    // in every case; false when the backend refused or the call failed.
    QCoro::Task<bool> updateAutomaticCashRegister(bool value);

signals:
    void changed();

private:
    UpdateOnBackend m_updateOnBackend;
    bool m_isAutomaticCashRegister = false;
    // The changes started, shared with the reads that outlive the provider; one under way.
    std::shared_ptr<quint64> m_changesStarted = std::make_shared<quint64>(0);
    int m_changesRunning = 0;
};
