/*
 * Checks the path of a ticket to a serial port: its ending is rewritten from the stored settings,
 * then the bytes go out and the outcome is reported. The ending rules and the time limit are
 * tested as plain functions, while the transport tests use a pseudo-terminal pair, writing at one
 * end and reading at the other. Settings pass through LocalStorage, so the fixture's temporary
 * store has to be set up first.
 */
#include "app/data/local_storage.h"
#include "app/data/storage_keys.h"
#include "app/services/printing/windows_raw_printer_service.h"
#include "app/services/serial_port_writer.h"
#include "support/byte_list.h"
#include "support/log_capture.h"
#include "support/socat_pty_pair.h"
#include "support/temp_store.h"

#include <QSerialPort>

#include <qcoro/qcorotask.h>

namespace {

// The ESC/POS partial cut, GS V 1.
const QByteArray kCut = bytes({0x1D, 0x56, 0x01});

} // namespace

// The ticket ending rules on their own, for every kind of trailing feed and cut.
TEST(TicketEndingTest, TrailingFeedsAndCutsAreReplacedByTheConfiguredEnding)
{
    // Trailing feeds and cuts are removed in whatever mix they come, then the configured feed,
    // limited to 0 to 12, and the optional cut are added. For example 41 1B 64 05 with a cut and
    // feed 0 loses its ESC d 5 and becomes 41 1D 56 01. Without a cut at least one line feed
    // remains, even for an empty ticket.
    const struct {
        QByteArray ticket;
        bool autoCut;
        int feed;
        QByteArray expected;
    } cases[] = {
        {bytes({0x41, 0x0A, 0x0A, 0x1D, 0x56, 0x01}), false, 3, bytes({0x41, 0x0A, 0x0A, 0x0A})},
        {bytes({0x41, 0x1B, 0x64, 0x05}), true, 0, bytes({0x41}) + kCut},
        {bytes({0x41, 0x0A, 0x0A}), false, 0, bytes({0x41, 0x0A})},
        {bytes({0x41, 0x1D, 0x56, 0x42, 0x00, 0x0A}), true, 1, bytes({0x41, 0x0A}) + kCut},
        {bytes({0x41, 0x1B, 0x69, 0x0A, 0x1B, 0x6D}), false, 2, bytes({0x41, 0x0A, 0x0A})},
        {bytes({0x41}), false, 20, bytes({0x41}) + QByteArray(12, 0x0A)},
        {bytes({0x41}), true, -4, bytes({0x41}) + kCut},
        {bytes({0x0A, 0x1D, 0x56, 0x01, 0x0A}), true, 2, bytes({0x0A, 0x0A}) + kCut},
        {QByteArray(), false, 0, bytes({0x0A})},
        {bytes({0x41, 0x1D, 0x56, 0x41, 0x05, 0x1D, 0x56, 0x30}), false, 1, bytes({0x41, 0x0A})},
        // Text after a plain cut is text, not the cut's feed amount.
        {bytes({0x1D, 0x56, 0x01, 0x41}), false, 1, bytes({0x1D, 0x56, 0x01, 0x41, 0x0A})},
    };
    for (const auto& c : cases) {
        // Kept to prove that the caller's ticket is left untouched.
        const QByteArray before = c.ticket;
        EXPECT_EQ(WindowsRawPrinterService::normalizeBluetoothTicketEnding(c.ticket, c.autoCut, c.feed), c.expected)
            << c.ticket.toHex(' ').toStdString() << " cut=" << c.autoCut << " feed=" << c.feed;
        EXPECT_EQ(c.ticket, before);
    }
}

class ComPortTransportTest : public TempStoreTest {
protected:
    void SetUp() override
    {
        TempStoreTest::SetUp();
        // A fatal failure here makes gtest skip the test body, so no test runs on a pair that is
        // not ready.
        ASSERT_TRUE(m_pair.isReady()) << m_pair.error().toStdString();
    }

    SocatPtyPair m_pair;
};

TEST_F(ComPortTransportTest, TheRewrittenTicketArrivesExactly)
{
    // The length is given explicitly: two command bytes, five letters and a line feed. The bytes
    // 82 00 FF 0D would reveal a path that stops at zero, alters high bytes or translates line
    // ends. The line feed after "Merci" is not trailing and must survive.
    const QByteArray ticket = QByteArray("\x1B\x40Merci\n", 8) + bytes({0x82, 0x00, 0xFF, 0x0D}) + "\n\n" + kCut;
    const QByteArray body = QByteArray("\x1B\x40Merci\n", 8) + bytes({0x82, 0x00, 0xFF, 0x0D});
    const struct {
        QVariant autoCut;
        QVariant feed;
        QByteArray ending;
    } cases[] = {
        {QVariant(), QVariant(), bytes({0x0A})},               // defaults: no cut, 1 line
        {false, qlonglong(3), QByteArray(3, 0x0A)},
        {false, qlonglong(0), bytes({0x0A})},
        {true, qlonglong(0), kCut},
        {true, qlonglong(4), QByteArray(4, 0x0A) + kCut},
        {true, QStringLiteral("20"), QByteArray(12, 0x0A) + kCut},
    };
    const WindowsRawPrinterService service;
    for (const auto& c : cases) {
        // An invalid value means the setting is not written. Stored values last from one case to
        // the next, so the case for the defaults has to come first.
        if (c.autoCut.isValid())
            QCoro::waitFor(LocalStorage(StorageKeys::winBtAutoCut).setData(c.autoCut));
        if (c.feed.isValid())
            QCoro::waitFor(LocalStorage(StorageKeys::bluetoothTicketBottomFeedLines).setData(c.feed));
        PtyReader reader(m_pair);
        ASSERT_TRUE(reader.isOpen());
        const PrinterSendResult result = QCoro::waitFor(service.printEscPosToComPort(ticket, m_pair.sendEnd()));
        EXPECT_EQ(result, (PrinterSendResult{true, 0}));
        EXPECT_EQ(reader.takeEverythingSent(), body + c.ending)
            << "cut=" << c.autoCut.toString().toStdString() << " feed=" << c.feed.toString().toStdString();
    }
}

TEST_F(ComPortTransportTest, APortThatCannotBeOpenedIsAFailure)
{
    LogCapture log;
    const PrinterSendResult result =
        QCoro::waitFor(WindowsRawPrinterService().printEscPosToComPort("ticket", QStringLiteral("/dev/no-such-port")));
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.code, int(QSerialPort::DeviceNotFoundError));
    // The check stops at "err=" so that it does not depend on the system's error number.
    EXPECT_TRUE(log.contains(QStringLiteral("[WIN-BT] CreateFile failed for /dev/no-such-port, err=")));

    // A port held by another writer is refused while it is held.
    QSerialPort holder(m_pair.sendEnd());
    // Fatal, because a refusal below would prove nothing if the port were not really held.
    ASSERT_TRUE(holder.open(QIODevice::WriteOnly));
    EXPECT_FALSE(QCoro::waitFor(WindowsRawPrinterService().printEscPosToComPort("ticket", m_pair.sendEnd())).ok);
}

// A stream the line does not take whole within the time limit is a failure, never a print.
TEST_F(ComPortTransportTest, AWriteCutShortByTheTimeLimitIsAFailure)
{
    const QByteArray stream(4 * 1024 * 1024, 'x'); // nobody reads the other end: the line stalls
    // Calls the writer directly to set its own limit: the service's rule, tested below, would
    // allow this stream more than two hours at 9600 baud.
    const SerialWriteResult result =
        QCoro::waitFor(SerialPortWriter::write(m_pair.sendEnd(), stream, 9600, std::chrono::milliseconds(300)));
    // An opened port with a failed write tells a stalled line apart from a port that could not be
    // opened.
    EXPECT_TRUE(result.opened);
    EXPECT_FALSE(result.ok);
    EXPECT_LT(result.written, stream.size());
    EXPECT_EQ(result.code, int(QSerialPort::TimeoutError));
}

TEST(SerialWriteLimitTest, GrowsWithTheStreamAtTheLineSpeed)
{
    EXPECT_EQ(WindowsRawPrinterService::serialWriteLimitMs(0, 9600), 5000);
    // 960 bytes take 1 s at 9600 baud (10 bits a byte); twice that is allowed on top of 5 s.
    EXPECT_EQ(WindowsRawPrinterService::serialWriteLimitMs(960, 9600), 7000);
    // 48 000 bytes take 50 s; doubled and added to the base of 5 s that makes 105 s.
    EXPECT_EQ(WindowsRawPrinterService::serialWriteLimitMs(48000, 9600), 105000);
}
