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
class DoublePrintProvider : public QObject {
    Q_OBJECT
public:
    explicit DoublePrintProvider(DoublePrintSetting backend, QObject* parent = nullptr);

    bool doubleImpression() const { return m_doubleImpression; }
    bool isLoading() const { return m_isLoading; }

    // Asks the backend; a failure keeps the current setting.
    QCoro::Task<> loadDoubleImpression();
    // Sends the new value; the setting changes only when the backend took it.
    QCoro::Task<> updateDoubleImpression(bool value);

signals:
    void changed();

private:
    void setLoading(bool value);

    DoublePrintSetting m_backend;
    bool m_doubleImpression = false;
    bool m_isLoading = false;
};
