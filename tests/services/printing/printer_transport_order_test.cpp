// The order in which a ticket tries the transports, as one table: which comes first for each
// last configured type, which next when one fails, and what happens when every one fails.
#include "app/data/local_storage.h"
#include "app/data/storage_keys.h"
#include "app/services/printing/print_notice.h"
#include "app/services/printing/printer_transport_order.h"
#include "app/services/printing/windows_raw_printer_service.h"
#include "support/log_capture.h"
#include "support/printing_fakes.h"
#include "support/socat_pty_pair.h"
#include "support/temp_store.h"

#include <qcoro/qcorotask.h>

namespace {

// One address for the Bluetooth rows; the reported device is later compared with exactly this
// text.
const QString kMac = QStringLiteral("66:22:B1:0C:4F:01");
// A path where no device is expected, so the serial transport is tried and fails: a row with
// Port::broken gets "windows_bt_com: failed" in its list.
const QString kMissingPort = QStringLiteral("/dev/merchant-no-such-port");
// What follows this prefix on a log line is compared word for word with the table, e.g.
// "bluetooth: ok". A change to the wording of that log line breaks the tests here.
const QString kTransportLine = QStringLiteral("[RECEIPT-PRINT] transport ");

// With none the stored port is removed, so the serial transport is left out; with broken a port is
// stored that cannot be opened, so it is tried and fails.
enum class Port { none, works, broken };

// Stores the text, or removes the key for an empty text.
void store(const char* key, const QString& value)
{
    // The cases run one after another on the same store, so an empty value has to clear what the
    // case before it wrote.
    if (value.isEmpty())
        QCoro::waitFor(LocalStorage(key).removeData());
    else
        QCoro::waitFor(LocalStorage(key).setData(value));
}

// The transports tried, in order, with their outcome, from the log.
QStringList attempts(const LogCapture& log)
{
    QStringList tried;
    // Other log lines are passed over, and the order of the lines kept is the order of the
    // attempts.
    for (const QString& line : log.lines()) {
        if (line.startsWith(kTransportLine))
            tried << line.mid(kTransportLine.size());
    }
    return tried;
}

} // namespace

// Runs the real transport order over a recording spooler, a fake Bluetooth connector and a real
// serial line made of a pseudo-terminal pair. The tests set the fakes' answers and the stored
// settings, then read the outcome from the log, the notices and the fakes.
class PrinterTransportOrderTest : public TempStoreTest {
protected:
    void SetUp() override
    {
        TempStoreTest::SetUp();
        // A fatal failure here keeps the test body from running, since without the pair a working
        // port could not be told from a broken one.
        ASSERT_TRUE(m_line.isReady()) << m_line.error().toStdString();
        // Notices land in a list instead of on the screen, and each one must name the widget that
        // was handed to send().
        m_previous = print_notice::setPresenter([this](QWidget* context, const QString& text) {
            messages << text;
            EXPECT_EQ(context, &screen);
        });
    }
    // The presenter set above captures this fixture, so it has to be replaced before the fixture
    // is destroyed; a later notice would otherwise write into a dead object.
    void TearDown() override { print_notice::setPresenter(m_previous); }

    // Port::none is not handled here: it would give the missing port, so the caller removes the
    // key itself in that case.
    QString portFor(Port port) const { return port == Port::works ? m_line.sendEnd() : kMissingPort; }

    QWidget screen;
    QStringList messages;
    // The tests keep their own pointers to both fakes, so an answer can be changed between two
    // sends of the same order object.
    std::shared_ptr<RecordingSpooler> spooler = std::make_shared<RecordingSpooler>();
    std::shared_ptr<FakeBluetoothConnector> bluetooth = std::make_shared<FakeBluetoothConnector>();
    // Members are initialised in the order they are declared, so the order must stay below the
    // spooler and the connector it is built from.
    PrinterTransportOrder order{std::make_shared<WindowsRawPrinterService>(spooler, nullptr), bluetooth};

private:
    SocatPtyPair m_line;
    print_notice::Presenter m_previous;
};

TEST_F(PrinterTransportOrderTest, TheLastConfiguredTransportFirstThenEachConfiguredOneUntilOneTakesTheTicket)
{
    // With no last type the order is bluetooth, windows_bt_com, windows_raw; a last type moves to
    // the front and the others keep their order. With windows_bt_com last and the first two
    // failing, the list is windows_bt_com, bluetooth, windows_raw. A transport with nothing stored
    // for it leaves no entry, as in the fourth row, which has no address.
    const struct {
        const char* lastType;
        QString address;      // Bluetooth address, or a COMn port
        Port port;            // the preferred serial port
        const char* windows;  // the preferred spooler printer
        bool bluetoothWorks;
        bool spoolerWorks;
        QStringList expected; // transports tried, with their outcome
    } cases[] = {
        {"", kMac, Port::works, "POS-58", true, true, {"bluetooth: ok"}},
        {"", kMac, Port::works, "POS-58", false, true, {"bluetooth: failed", "windows_bt_com: ok"}},
        {"windows_raw", kMac, Port::works, "POS-58", true, true, {"windows_raw: ok"}},
        {"windows_raw", QString(), Port::works, "POS-58", true, false, {"windows_raw: failed", "windows_bt_com: ok"}},
        {"windows_bt_com", kMac, Port::broken, "POS-58", false, true,
         {"windows_bt_com: failed", "bluetooth: failed", "windows_raw: ok"}},
        {"windows_bt_com", kMac, Port::works, "", false, false, {"windows_bt_com: ok"}},
        // An address that names a serial port is that port: no Bluetooth, and the stored port is not used.
        {"bluetooth", QStringLiteral("com99"), Port::works, "POS-58", true, true,
         {"windows_bt_com: failed", "windows_raw: ok"}},
        // A type that is no transport is skipped.
        {"wifi", QString(), Port::none, "POS-58", true, true, {"windows_raw: ok"}},
        {"bluetooth", kMac, Port::broken, "POS-58", false, false,
         {"bluetooth: failed", "windows_bt_com: failed", "windows_raw: failed"}},
        {"", QString(), Port::none, "", true, true, {}},
    };
    // One order object serves all the rows, so they pass only if send() reads the stored settings
    // anew for each ticket.
    for (const auto& c : cases) {
        messages.clear();
        store(StorageKeys::printerLastConfigType, QString::fromLatin1(c.lastType));
        store(StorageKeys::bluetoothPrinterAddress, c.address);
        store(StorageKeys::winBtComPort, c.port == Port::none ? QString() : portFor(c.port));
        store(StorageKeys::winPrinterName, QString::fromLatin1(c.windows));
        bluetooth->works = c.bluetoothWorks;
        spooler->answer = c.spoolerWorks ? platform::RawSpooler::JobResult{true, 0} : platform::RawSpooler::JobResult{false, 1722};

        // A new capture for each row keeps the attempts of earlier rows out of the comparison.
        LogCapture log;
        const bool printed = QCoro::waitFor(order.send("TICKET", &screen));
        // Sending stops at the first success, so only the last entry can be ok. The check for an
        // empty list comes first because last() needs an element; nothing tried counts as not
        // printed.
        const bool anyTook = !c.expected.isEmpty() && c.expected.last().endsWith(QStringLiteral(": ok"));
        const std::string label = std::string("last=") + c.lastType + " address=" + c.address.toStdString();
        EXPECT_EQ(attempts(log), c.expected) << label;
        EXPECT_EQ(printed, anyTook) << label;
        // A failed ticket gives one message in all, whether three transports failed or, as in the
        // last row, none was configured.
        EXPECT_EQ(messages, anyTook ? QStringList()
                                    : QStringList{QStringLiteral(
                                          "Impression échouée. Vérifiez la dernière configuration imprimante.")})
            << label;
    }
}

TEST_F(PrinterTransportOrderTest, ABluetoothPrinterThatTookTheTicketIsReported)
{
    // The blanks around the stored address must be gone from the reported device, which is
    // expected to carry the bare address.
    store(StorageKeys::bluetoothPrinterAddress, QStringLiteral("  ") + kMac + QStringLiteral(" "));
    bluetooth->works = true;
    QList<platform::BluetoothPrinterDevice> reported;
    const auto onConnected = [&](const platform::BluetoothPrinterDevice& device) { reported << device; };

    // No name is stored yet, so the first report falls back to "Bluetooth Printer"; the second
    // send picks up the name stored in between.
    ASSERT_TRUE(QCoro::waitFor(order.send("TICKET", &screen, onConnected)));
    store(StorageKeys::bluetoothPrinterName, QStringLiteral("TM-P20"));
    ASSERT_TRUE(QCoro::waitFor(order.send("TICKET", &screen, onConnected)));
    // No other transport is configured, so this failure ends the send with false. It must add
    // neither a report nor sent bytes, which is why both lists below hold two entries after three
    // sends.
    bluetooth->works = false;
    EXPECT_FALSE(QCoro::waitFor(order.send("TICKET", &screen, onConnected)));

    EXPECT_EQ(reported, (QList<platform::BluetoothPrinterDevice>{{QStringLiteral("Bluetooth Printer"), kMac},
                                                                  {QStringLiteral("TM-P20"), kMac}}));
    EXPECT_EQ(bluetooth->sent, (QList<QByteArray>{"TICKET", "TICKET"}));
}

TEST_F(PrinterTransportOrderTest, NoMessageWhenTheScreenIsGone)
{
    ManualClock clock;
    // With a clock the fake connector waits for time to be advanced, so send() hands back a task
    // that is still under way when the widget is destroyed.
    bluetooth->clock = &clock;
    store(StorageKeys::bluetoothPrinterAddress, kMac);
    auto gone = std::make_unique<QWidget>();
    auto printing = order.send("TICKET", gone.get());
    gone.reset(); // while the printer is being reached
    clock.advance(std::chrono::seconds(10));
    // The send still runs to its end and returns false. A failure with a living screen shows a
    // message, as the table above checks, so the empty list comes from the screen being gone.
    EXPECT_FALSE(QCoro::waitFor(std::move(printing)));
    EXPECT_TRUE(messages.isEmpty());
}
