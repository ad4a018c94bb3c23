#pragma once

#include <QByteArray>
#include <QList>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <memory>

class QTcpServer;

// A cupsd of its own for one test program: configuration and spool in a temporary folder, with
// raw queues whose devices are TCP sockets on loopback that the test listens on. Point libcups at
// it with CUPS_SERVER=socketPath() before its first use in the process. The socket is the same for
// every cupsd of the process (libcups keeps the server it read first): one runs at a time.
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
// The same, read while the event loop runs (for a print still on its way from the screen when
// the test starts waiting).
QByteArray nextJob(QTcpServer& device);

// A private cupsd with a ticket printer queue and an office printer queue, each on a device the
// test listens on, for the tests of one program. start() also points libcups at it.
class TicketAndOfficeQueues {
public:
    bool start(const QString& ticketQueue, const QString& officeQueue);
    bool isReady() const { return m_ready; }
    QString error() const { return m_cups.error(); }
    bool isCupsMissing() const { return !m_ready && m_cups.error() == PrivateCupsServer::kNotInstalled; }
    QTcpServer& ticketDevice() { return *m_ticketDevice; }
    QTcpServer& officeDevice() { return *m_officeDevice; }

    TicketAndOfficeQueues();
    ~TicketAndOfficeQueues();

private:
    std::unique_ptr<QTcpServer> m_ticketDevice;
    std::unique_ptr<QTcpServer> m_officeDevice;
    PrivateCupsServer m_cups;
    bool m_ready = false;
};

