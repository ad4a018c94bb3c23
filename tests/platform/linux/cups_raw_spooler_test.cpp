// Raw jobs through a real CUPS server: a private cupsd started for this test, with one raw
// queue whose device is a TCP socket on loopback that the test itself listens on.
#include "app/services/printing/windows_raw_printer_service.h"
#include "platform/raw_spooler.h"
#include "platform/serial_port_registry.h"
#include "support/temp_store.h"

#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>

#include <qcoro/qcorotask.h>

namespace {

constexpr int kWaitMs = 60000;
const QString kQueue = QStringLiteral("receipt");

bool writeFile(const QString& path, const QString& text)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text.toUtf8()) == text.toUtf8().size();
}

// A cupsd of its own: configuration, spool and socket in a temporary folder.
class PrivateCupsServer {
public:
    bool start(quint16 devicePort)
    {
        const QString cupsd = QStandardPaths::findExecutable(QStringLiteral("cupsd"), {QStringLiteral("/usr/sbin")});
        if (cupsd.isEmpty() || !m_dir.isValid()) {
            m_error = QStringLiteral("cupsd is not installed");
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
        m_socket = root.filePath(QStringLiteral("cups.sock"));
        const QString files = QStringLiteral(
            "ServerRoot %1\nRequestRoot %1/spool\nTempDir %1/spool/tmp\nCacheDir %1/cache\nStateDir %1/state\n"
            "ServerBin /usr/lib/cups\nDataDir /usr/share/cups\nAccessLog %1/log/access_log\nErrorLog %1/log/error_log\n"
            "PageLog %1/log/page_log\nPrintcap %1/printcap\nFileDevice No\n").arg(m_dir.path());
        const QString daemon = QStringLiteral(
            "LogLevel warn\nListen %1\nBrowsing Off\nWebInterface No\nDefaultAuthType None\n"
            "<Policy default>\n<Limit All>\nOrder allow,deny\nAllow all\n</Limit>\n</Policy>\n").arg(m_socket);
        const QString printers = QStringLiteral(
            "<DefaultPrinter %1>\nInfo Ticket printer on loopback\nDeviceURI socket://127.0.0.1:%2\n"
            "State Idle\nAccepting Yes\nShared No\nJobSheets none none\nErrorPolicy abort-job\n</DefaultPrinter>\n")
                                     .arg(kQueue)
                                     .arg(devicePort);
        if (!writeFile(root.filePath(QStringLiteral("cups-files.conf")), files)
            || !writeFile(root.filePath(QStringLiteral("cupsd.conf")), daemon)
            || !writeFile(root.filePath(QStringLiteral("printers.conf")), printers)) {
            m_error = QStringLiteral("the configuration could not be written");
            return false;
        }
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        m_process.start(cupsd, {QStringLiteral("-f"), QStringLiteral("-c"), root.filePath(QStringLiteral("cupsd.conf")),
                                QStringLiteral("-s"), root.filePath(QStringLiteral("cups-files.conf"))});
        if (!m_process.waitForStarted(kWaitMs)) {
            m_error = QStringLiteral("cupsd did not start: ") + m_process.errorString();
            return false;
        }
        // Ready once its socket accepts connections.
        for (int attempt = 0; attempt < 600; ++attempt) {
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

    ~PrivateCupsServer()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.terminate();
            if (!m_process.waitForFinished(kWaitMs))
                m_process.kill();
        }
    }

    QString socketPath() const { return m_socket; }
    QString error() const { return m_error; }

private:
    QTemporaryDir m_dir;
    QProcess m_process;
    QString m_socket;
    QString m_error;
};

// Everything the printer's device receives on one connection.
QByteArray receiveOneJob(QTcpServer& device)
{
    if (!device.waitForNewConnection(kWaitMs))
        return QByteArray("<the queue never connected>");
    std::unique_ptr<QTcpSocket> connection(device.nextPendingConnection());
    QByteArray received;
    while (connection->state() == QAbstractSocket::ConnectedState && connection->waitForReadyRead(kWaitMs))
        received += connection->readAll();
    return received + connection->readAll();
}

} // namespace

class CupsRawSpoolerTest : public TempStoreTest {
protected:
    static void SetUpTestSuite()
    {
        s_device = new QTcpServer;
        s_cups = new PrivateCupsServer;
        if (!s_device->listen(QHostAddress::LocalHost) || !s_cups->start(s_device->serverPort()))
            return;
        // libcups reads the server once, at its first use in the process.
        qputenv("CUPS_SERVER", s_cups->socketPath().toLocal8Bit());
        s_ready = true;
    }
    static void TearDownTestSuite()
    {
        delete s_cups;
        delete s_device;
    }
    void SetUp() override
    {
        TempStoreTest::SetUp();
        if (!s_ready && s_cups->error() == QStringLiteral("cupsd is not installed"))
            GTEST_SKIP() << "cupsd is not installed (scripts/setup.sh installs it)";
        ASSERT_TRUE(s_ready) << s_cups->error().toStdString();
    }

    static inline QTcpServer* s_device = nullptr;
    static inline PrivateCupsServer* s_cups = nullptr;
    static inline bool s_ready = false;
};

TEST_F(CupsRawSpoolerTest, TheJobsBytesReachTheDeviceUnchanged)
{
    QByteArray ticket;
    for (int value = 0; value < 256; ++value)
        ticket += char(value);
    ticket += QByteArray("\x1B\x40Merci\n\n\x1D\x56\x01", 12);

    const WindowsRawPrinterService service;
    EXPECT_EQ(QCoro::waitFor(service.printEscPos(ticket, kQueue)), (PrinterSendResult{true, 0}));
    EXPECT_EQ(receiveOneJob(*s_device).toHex(' ').toStdString(), ticket.toHex(' ').toStdString());
}

TEST_F(CupsRawSpoolerTest, AQueueThatDoesNotExistIsAFailure)
{
    const PrinterSendResult result =
        QCoro::waitFor(WindowsRawPrinterService().printEscPos("ticket", QStringLiteral("no-such-queue")));
    EXPECT_FALSE(result.ok);
    EXPECT_NE(result.code, 0);
}

TEST_F(CupsRawSpoolerTest, TheQueuesAreListedWithTheDefault)
{
    const auto spooler = platform::createRawSpooler();
    EXPECT_EQ(spooler->listPrinters(), QStringList({kQueue}));
    EXPECT_EQ(spooler->defaultPrinterName(), kQueue);
}
