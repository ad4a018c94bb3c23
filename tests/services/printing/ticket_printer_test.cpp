// Printing sold event tickets: what reaches the printer and what the seller is told.
#include "app/config/app_localizations.h"
#include "app/data/local_storage.h"
#include "app/data/storage_keys.h"
#include "app/services/printing/print_notice.h"
#include "app/services/printing/ticket_print_layout.h"
#include "app/services/printing/ticket_printer.h"
#include "app/services/printing/windows_raw_printer_service.h"
#include "support/printing_fakes.h"
#include "support/qr_decode.h"
#include "support/socat_pty_pair.h"
#include "support/temp_store.h"

#include <QRegularExpression>

namespace {

// An empty value removes the key instead of storing an empty text. The table-driven test relies on
// this: a port or printer set by one case must be gone in the next.
void store(const char* key, const QString& value)
{
    if (value.isEmpty())
        QCoro::waitFor(LocalStorage(key).removeData());
    else
        QCoro::waitFor(LocalStorage(key).setData(value));
}

// The sale date can be replaced by a text that is no date, which makes the building of the stream
// fail before any transport is tried.
TicketOrderDetailItemModel soldTicket(const QString& reference, const QString& date = QStringLiteral("2026-12-14T10:05:09"))
{
    TicketOrderDetailItemModel item;
    item.eventName = QStringLiteral("Concert");
    item.eventDateStart = QStringLiteral("2026-12-20T18:00:00");
    item.eventDateEnd = QStringLiteral("2026-12-20T23:00:00");
    item.name = QStringLiteral("VIP");
    item.reference = reference;
    item.date = date;
    return item;
}

// Expected in French although SetUp makes English active: this notice does not follow the active
// language.
const QString kFailed = QStringLiteral("Impression échouée. Vérifiez la configuration imprimante.");

} // namespace

class TicketPrinterTest : public TempStoreTest {
protected:
    void SetUp() override
    {
        TempStoreTest::SetUp();
        // The notices are checked in English, whatever language an earlier test left.
        AppLocalizations::setActiveLanguage(QStringLiteral("en"));
        ASSERT_TRUE(line.isReady()) << line.error().toStdString();
        // The presenter is shared by the whole process and this one captures the fixture. The
        // earlier one is kept and put back in TearDown, or a later notice would call into a
        // destroyed object.
        m_previous = print_notice::setPresenter([this](QWidget*, const QString& text) { messages << text; });
    }
    void TearDown() override { print_notice::setPresenter(m_previous); }

    bool print(std::vector<TicketOrderDetailItemModel> tickets, bool silent)
    {
        // The print is a coroutine; waiting here lets the tests check the messages and jobs
        // straight after the call.
        return QCoro::waitFor(printer.print(std::move(tickets), TicketPrinter::Layout::justSold, &screen, silent));
    }

    SocatPtyPair line;
    QWidget screen;
    QStringList messages;
    std::shared_ptr<RecordingSpooler> spooler = std::make_shared<RecordingSpooler>();
    std::shared_ptr<FakeBluetoothConnector> bluetooth = std::make_shared<FakeBluetoothConnector>();
    // Has to come after the spooler and the Bluetooth connector, as its initialiser takes both.
    TicketPrinter printer{PrinterTransportOrder{std::make_shared<WindowsRawPrinterService>(spooler, nullptr), bluetooth}};

private:
    print_notice::Presenter m_previous;
};

TEST_F(TicketPrinterTest, FailuresNameTheLastTransportThatFailedAndSilentPrintsShowNothing)
{
    const QString missingPort = QStringLiteral("/dev/merchant-no-such-port");
    // The bracket at the end of a notice names the transport, its target and its error code. With
    // nothing configured there is no bracket. The code of a missing serial port comes from the
    // system, so any digits are accepted. When the spooler is tried after the port and fails too,
    // only the spooler is named.
    const struct {
        const char* label;
        QString comPort;
        QString printerName;
        bool silent;
        QString expected; // a regular expression, or empty for no message
    } cases[] = {
        {"nothing configured", {}, {}, false, QRegularExpression::escape(kFailed) + "$"},
        {"serial port", missingPort, {}, false,
         QRegularExpression::escape(kFailed + " [COM(" + missingPort + "), err=") + "\\d+\\]$"},
        {"then the spooler", missingPort, QStringLiteral("Caisse 1"), false,
         QRegularExpression::escape(kFailed + " [RAW(Caisse 1), err=1801]") + "$"},
        {"silent", missingPort, QStringLiteral("Caisse 1"), true, {}},
    };
    // The spooler refuses with a set code, so that the notice can be compared exactly.
    spooler->answer = {false, 1801};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        messages.clear();
        store(StorageKeys::winBtComPort, c.comPort);
        store(StorageKeys::winPrinterName, c.printerName);
        // Silence only hides the notice: the caller still gets false.
        EXPECT_FALSE(print({soldTicket(QStringLiteral("R1"))}, c.silent));
        if (c.expected.isEmpty()) {
            EXPECT_TRUE(messages.isEmpty());
        } else {
            ASSERT_EQ(messages.size(), 1);
            EXPECT_TRUE(QRegularExpression(c.expected).match(messages.front()).hasMatch()) << messages.front().toStdString();
        }
    }
}

TEST_F(TicketPrinterTest, AStreamThatCannotBeBuiltIsReportedUnlessSilentAndAnEmptyListPrintsNothing)
{
    // A printer is configured, so the failures below come from the tickets and not from a missing
    // target.
    store(StorageKeys::winPrinterName, QStringLiteral("POS-58"));
    EXPECT_FALSE(print({soldTicket(QStringLiteral("R1"), QStringLiteral("hier"))}, false));
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages.front().startsWith(QStringLiteral("Echec impression: "))) << messages.front().toStdString();
    messages.clear();
    EXPECT_FALSE(print({soldTicket(QStringLiteral("R1"), QStringLiteral("hier"))}, true));
    // An empty list gives false with no notice, even though this print is not silent.
    EXPECT_FALSE(print({}, false));
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_TRUE(spooler->jobs.isEmpty());

    // A ticket without a reference (blank or spaces) would be an empty QR box: nothing prints.
    for (const QString& blank : {QString(), QStringLiteral("   ")}) {
        messages.clear();
        // The first ticket is good: one without a reference stops the whole sale, not just its own
        // part.
        EXPECT_FALSE(print({soldTicket(QStringLiteral("R1")), soldTicket(blank)}, false));
        EXPECT_EQ(messages, QStringList{QStringLiteral("Cannot print: a ticket has no reference.")});
    }
    EXPECT_TRUE(spooler->jobs.isEmpty());
}

TEST_F(TicketPrinterTest, ASaleReachesASerialPrinterAsOneStreamWhoseCodesRead)
{
    // Only the serial port is set. With no printer name stored, a true result has to come from the
    // port.
    store(StorageKeys::winBtComPort, line.sendEnd());
    // Not a Bluetooth address: the Bluetooth transport is not tried.
    store(StorageKeys::bluetoothPrinterAddress, QStringLiteral("AA:BB:CC:DD:EE"));
    PtyReader reader(line);
    ASSERT_TRUE(reader.isOpen());
    const std::vector<TicketOrderDetailItemModel> sold = {soldTicket(QStringLiteral("T-1")),
                                                         soldTicket(QStringLiteral("a0c3e1f2-5b6d-4e7f-8a9b-0c1d2e3f4a5b"))};
    EXPECT_TRUE(print(sold, true));
    const QByteArray received = reader.takeEverythingSent();
    // The receipts' code table (CP850 unless another is chosen), selected before anything prints.
    EXPECT_TRUE(received.startsWith(QByteArray("\x1B\x40\x1B\x74\x02\x1B\x4D\x01", 8)));
    // Two tickets, one sale date: this layout prints it once for the whole sale. Both wordings are
    // counted, so the check does not depend on the language of the print.
    EXPECT_EQ(received.count("Vendu le") + received.count("Sold on"), 1);
    const std::vector<QImage> pictures = qr_decode::bitImages(received);
    // One picture for each ticket, in the order of the sale. The size is asserted first because
    // the lines below index the list.
    ASSERT_EQ(pictures.size(), 2u);
    EXPECT_EQ(qr_decode::text(pictures[0]), sold[0].reference);
    EXPECT_EQ(qr_decode::text(pictures[1]), sold[1].reference);
    EXPECT_TRUE(bluetooth->connected.isEmpty());
}

TEST(TicketPrinterAddressTest, LikelyBluetoothAddresses)
{
    // Twelve hex digits in either case, with colons, dashes, a mix of both or no separator; blanks
    // around them are ignored.
    for (const char* yes : {"AA:BB:CC:DD:EE:FF", "aa-bb-cc-dd-ee-ff", "AABBCCDDEEFF", " aa:bb-cc:dd-ee:ff "})
        EXPECT_TRUE(PrinterTransportOrder::isLikelyBluetoothAddress(QString::fromLatin1(yes))) << yes;
    // Five pairs, a port name, nothing, a letter that is no hex digit, and eleven digits.
    for (const char* no : {"AA:BB:CC:DD:EE", "COM3", "", "GG:BB:CC:DD:EE:FF", "AABBCCDDEEF"})
        EXPECT_FALSE(PrinterTransportOrder::isLikelyBluetoothAddress(QString::fromLatin1(no))) << no;
}
