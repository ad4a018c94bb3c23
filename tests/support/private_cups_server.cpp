/*
 * Runs a throwaway cupsd for a test program and reads back the raw bytes its queues print. start()
 * writes three configuration files into the temporary folder, launches the daemon and polls its
 * socket until it answers; the destructor ends the process. TicketAndOfficeQueues opens its two
 * loopback listeners first, passes their ports to the server as queue devices, and only then
 * points libcups at the socket. A test prints to a queue and collects the job from the matching
 * listener, with receiveOneJob() when nothing else has to run and nextJob() when the event loop
 * must keep turning.
 */
#include "support/private_cups_server.h"

#include "support/wait_until.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <memory>

namespace {

// Milliseconds allowed for one blocking wait, not for a whole operation: in receiveOneJob() the
// minute starts again with each chunk that arrives.
constexpr int kWaitMs = 60000;

bool writeFile(const QString& path, const QString& text)
{
    // Sizes are compared in UTF-8 bytes, since an accented character takes more than one; a short
    // write therefore counts as a failure. The file is closed when it goes out of scope, before
    // cupsd is launched.
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text.toUtf8()) == text.toUtf8().size();
}

// libcups reads the server once per thread, at its first use, and keeps it: a cupsd started
// later in the process on another socket would never be reached (each print then fails with "No
// such file or directory"). So every private cupsd of a process listens on this one socket.
QString processSocketPath()
{
    // The process id keeps test programs that run side by side on separate sockets.
    return QDir(QDir::tempPath()).filePath(QStringLiteral("merchant-cupsd-%1.sock").arg(QCoreApplication::applicationPid()));
}

} // namespace

const QString PrivateCupsServer::kNotInstalled = QStringLiteral("cupsd is not installed");

PrivateCupsServer::~PrivateCupsServer()
{
    // The daemon is asked to end and killed only after a minute without effect. Waiting here
    // matters: m_dir is destroyed after this body, so the folder goes once the process has been
    // dealt with.
    if (m_process.state() != QProcess::NotRunning) {
        m_process.terminate();
        if (!m_process.waitForFinished(kWaitMs)) {
            m_process.kill();
            m_process.waitForFinished(kWaitMs);
        }
        QFile::remove(m_socket);
    }
}

bool PrivateCupsServer::start(const QList<Queue>& queues)
{
    // Given a list of folders, findExecutable() searches those alone and not PATH.
    const QString cupsd = QStandardPaths::findExecutable(QStringLiteral("cupsd"), {QStringLiteral("/usr/sbin")});
    if (cupsd.isEmpty() || !m_dir.isValid()) {
        m_error = kNotInstalled;
        return false;
    }
    const QDir root(m_dir.path());
    for (const char* sub : {"spool/tmp", "cache", "state", "log"})
        root.mkpath(QString::fromLatin1(sub));
    // The backend runs as another user: it must reach the spool.
    for (const QString& path : {m_dir.path(), root.filePath(QStringLiteral("spool")), root.filePath(QStringLiteral("spool/tmp"))})
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                        | QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther
                                        | QFileDevice::ExeOther);
    m_socket = processSocketPath();
    QFile::remove(m_socket); // left by a cupsd of this process that could not be stopped
    // arg() replaces each %1 with the same folder, so spool, cache, state and logs all live and
    // disappear with m_dir.
    const QString files = QStringLiteral(
        "ServerRoot %1\nRequestRoot %1/spool\nTempDir %1/spool/tmp\nCacheDir %1/cache\nStateDir %1/state\n"
        "ServerBin /usr/lib/cups\nDataDir /usr/share/cups\nAccessLog %1/log/access_log\nErrorLog %1/log/error_log\n"
        "PageLog %1/log/page_log\nPrintcap %1/printcap\nFileDevice No\n").arg(m_dir.path());
    const QString daemon = QStringLiteral(
        "LogLevel warn\nListen %1\nBrowsing Off\nWebInterface No\nDefaultAuthType None\n"
        "<Policy default>\n<Limit All>\nOrder allow,deny\nAllow all\n</Limit>\n</Policy>\n").arg(m_socket);
    QString printers;
    // The list is still empty on the first pass only, which makes the first queue the
    // DefaultPrinter. The tag is used twice, to open and to close the section.
    for (const Queue& queue : queues) {
        const QString tag = printers.isEmpty() ? QStringLiteral("DefaultPrinter") : QStringLiteral("Printer");
        printers += QStringLiteral("<%1 %2>\nInfo Printer on loopback\nDeviceURI socket://127.0.0.1:%3\n"
                                   "State Idle\nAccepting Yes\nShared No\nJobSheets none none\nErrorPolicy abort-job\n</%1>\n")
                        .arg(tag, queue.name)
                        .arg(queue.devicePort);
    }
    if (!writeFile(root.filePath(QStringLiteral("cups-files.conf")), files)
        || !writeFile(root.filePath(QStringLiteral("cupsd.conf")), daemon)
        || !writeFile(root.filePath(QStringLiteral("printers.conf")), printers)) {
        m_error = QStringLiteral("the configuration could not be written");
        return false;
    }
    // Error output joins standard output so that the readAll() at the end can put either into the
    // error text.
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    // -f keeps cupsd in the foreground: it stays the child that m_process watches and can
    // terminate, instead of detaching.
    m_process.start(cupsd, {QStringLiteral("-f"), QStringLiteral("-c"), root.filePath(QStringLiteral("cupsd.conf")),
                            QStringLiteral("-s"), root.filePath(QStringLiteral("cups-files.conf"))});
    if (!m_process.waitForStarted(kWaitMs)) {
        m_error = QStringLiteral("cupsd did not start: ") + m_process.errorString();
        return false;
    }
    // Ready once its socket accepts connections.
    for (int attempt = 0; attempt < 600; ++attempt) {
        // A fresh socket for each attempt. When connections fail at once, 600 attempts with 100 ms
        // between them give about 60 seconds.
        QLocalSocket probe;
        probe.connectToServer(m_socket);
        if (probe.waitForConnected(1000))
            return true;
        if (m_process.state() == QProcess::NotRunning)
            break;
        QThread::msleep(100);
    }
    m_error = QStringLiteral("cupsd did not get ready: ") + QString::fromUtf8(m_process.readAll());
    return false;
}

QByteArray receiveOneJob(QTcpServer& device)
{
    if (!device.waitForNewConnection(kWaitMs))
        return QByteArray("<the queue never connected>");
    std::unique_ptr<QTcpSocket> connection(device.nextPendingConnection());
    QByteArray received;
    // The end of a job is the queue closing the connection; a minute of silence also ends the
    // loop. The last readAll() takes what was still buffered at that moment.
    while (connection->state() == QAbstractSocket::ConnectedState && connection->waitForReadyRead(kWaitMs))
        received += connection->readAll();
    return received + connection->readAll();
}

QByteArray nextJob(QTcpServer& device)
{
    if (!waitUntil([&] { return device.hasPendingConnections(); }))
        return QByteArray("<the queue never connected>");
    std::unique_ptr<QTcpSocket> connection(device.nextPendingConnection());
    QByteArray received;
    // The condition also does the reading: each check drains the bytes received so far, then looks
    // whether the sender has closed. The result of the wait is not tested, so a job cut short
    // returns what came.
    waitUntil([&] {
        received += connection->readAll();
        return connection->state() != QAbstractSocket::ConnectedState;
    });
    return received + connection->readAll();
}

TicketAndOfficeQueues::TicketAndOfficeQueues()
    : m_ticketDevice(std::make_unique<QTcpServer>()), m_officeDevice(std::make_unique<QTcpServer>())
{
}

// Defined here because the header only forward-declares QTcpServer, and unique_ptr needs the full
// type to delete it.
TicketAndOfficeQueues::~TicketAndOfficeQueues() = default;

bool TicketAndOfficeQueues::start(const QString& ticketQueue, const QString& officeQueue)
{
    // Listening comes first: no port is given, so the system picks a free one, and serverPort() is
    // known only afterwards. The ticket queue is listed first and so becomes the default.
    if (!m_ticketDevice->listen(QHostAddress::LocalHost) || !m_officeDevice->listen(QHostAddress::LocalHost)
        || !m_cups.start({{ticketQueue, m_ticketDevice->serverPort()}, {officeQueue, m_officeDevice->serverPort()}}))
        return false;
    // libcups (and Qt's printing on top of it) reads the server once, at its first use.
    qputenv("CUPS_SERVER", m_cups.socketPath().toLocal8Bit());
    m_ready = true;
    return true;
}

