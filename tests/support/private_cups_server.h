#pragma once

#include <QByteArray>
#include <QList>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

class QTcpServer;

// A cupsd of its own for one test program: configuration, spool and socket in a temporary
// folder, with raw queues whose devices are TCP sockets on loopback that the test listens on.
// Point libcups at it with CUPS_SERVER=socketPath() before its first use in the process.
class PrivateCupsServer {
public:
    struct Queue {
        QString name;
        quint16 devicePort; // socket://127.0.0.1:devicePort
    };

    ~PrivateCupsServer();

    // Starts cupsd with the queues, the first one the default; false with error() when it
    // cannot (error() is kNotInstalled when cupsd is missing).
    bool start(const QList<Queue>& queues);
    QString socketPath() const { return m_socket; }
    QString error() const { return m_error; }

    static const QString kNotInstalled;

private:
    QTemporaryDir m_dir;
    QProcess m_process;
    QString m_socket;
    QString m_error;
};

// Everything a queue's device receives on its next connection.
QByteArray receiveOneJob(QTcpServer& device);
