#pragma once

#include <QList>
#include <QObject>

namespace platform {

enum class ConnectionKind { none, wifi, ethernet, mobile, other };

// The kinds of the active network connections, and an announcement at every change where the
// OS announces them. A list holding only `none` means there is no connection.
class NetworkConnections : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    virtual QList<ConnectionKind> current() const = 0;

    // The OS service, created at first use and shared; lives as long as the process.
    static NetworkConnections& system();

signals:
    void changed(const QList<platform::ConnectionKind>& kinds);
};

} // namespace platform
