#pragma once

#include <QObject>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

// The merchant's double-receipt setting as the backend keeps it: read it, and change it.
struct DoublePrintSetting {
    // The setting, or nothing when the backend could not be asked.
    std::function<QCoro::Task<std::optional<bool>>()> read;
    // True when the backend took the new value.
    std::function<QCoro::Task<bool>(bool)> update;
};

// Holds the merchant's double-receipt setting: when it is on, every receipt prints twice, the
// second time as a copy. One holder for the application, registered at the root; nothing is
// loaded when it is made. Listeners are told when the loading flag or the setting changes.
//
// A load and an update each have their own busy state. A load answers for the moment it was
// sent: when an update was taken since, or a newer load has answered, its answer is dropped.
class DoublePrintProvider : public QObject {
    Q_OBJECT
public:
    explicit DoublePrintProvider(DoublePrintSetting backend, QObject* parent = nullptr);

    bool doubleImpression() const { return m_doubleImpression; }
    // Whether a load or an update runs.
    bool isLoading() const { return m_loadsUnderWay > 0 || m_updatesUnderWay > 0; }
    // Whether an update runs.
    bool isUpdating() const { return m_updatesUnderWay > 0; }

    // Asks the backend; a failure keeps the current setting.
    QCoro::Task<> loadDoubleImpression();
    // Sends the new value; the setting changes only when the backend took it.
    QCoro::Task<> updateDoubleImpression(bool value);

signals:
    void changed();

private:
    // Counts a load or an update in (+1) or out (-1), announcing a change of isLoading(); true
    // when it announced one.
    bool count(int& underWay, int step);

    DoublePrintSetting m_backend;
    bool m_doubleImpression = false;
    int m_loadsUnderWay = 0;
    int m_updatesUnderWay = 0;
    // Stamps in the order things happen: a load takes one when it is sent, a taken value (an
    // update, a load's answer) one when it lands; a load's answer older than the last taken one
    // is dropped.
    quint64 m_stamps = 0;
    quint64 m_lastTaken = 0;
};
