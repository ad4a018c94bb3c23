// Raw jobs through a real CUPS server: a private cupsd started for this test, with one raw
// queue whose device is a TCP socket on loopback that the test itself listens on.
#include "app/services/printing/windows_raw_printer_service.h"
#include "platform/raw_spooler.h"
#include "platform/serial_port_registry.h"
#include "support/private_cups_server.h"
#include "support/temp_store.h"

#include <QTcpServer>

#include <qcoro/qcorotask.h>

namespace {

const QString kQueue = QStringLiteral("receipt");

} // namespace

class CupsRawSpoolerTest : public TempStoreTest {
protected:
    static void SetUpTestSuite()
    {
        s_device = new QTcpServer;
        s_cups = new PrivateCupsServer;
        if (!s_device->listen(QHostAddress::LocalHost) || !s_cups->start({{kQueue, s_device->serverPort()}}))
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
        if (!s_ready && s_cups->error() == PrivateCupsServer::kNotInstalled)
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
