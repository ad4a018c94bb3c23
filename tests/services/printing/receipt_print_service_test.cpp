// The print dispatch: the built-in printer only when the terminal answers in time, the routing to
// the ticket or the document, double printing, the time limit of a print and the document's
// printer choice. The OS's facilities are stand-ins; time is driven by hand.
#include "app/config/app_localizations.h"
#include "app/data/local_storage.h"
#include "app/data/storage_keys.h"
#include "app/services/printing/landi_print_service.h"
#include "app/services/printing/print_notice.h"
#include "app/services/printing/receipt_print_service.h"
#include "app/services/printing/windows_raw_printer_service.h"
#include "app/utils/globals.h"
#include "support/log_capture.h"
#include "support/printing_fakes.h"
#include "support/receipt_samples.h"
#include "support/task_failure.h"
#include "support/temp_store.h"

#include <QCoreApplication>

#include <qcoro/qcorotask.h>

using namespace std::chrono_literals;
using Json = rec::Json;

namespace {

// The channel method that prints; terminalPrints() picks these calls out from the questions about
// availability, width and status.
const QString kPrintLandi = QStringLiteral("printLandiReceipt");
// A marker that the "not configured" callback adds to the notices, so one list shows which of the
// two happened and how often.
const QString kNotConfigured = QStringLiteral("not configured");

// Whether a line of the terminal receipt message reads `text`.
bool messageHolds(const Json& message, const QString& text)
{
    // The text must be the whole content of a line: a line with "COPIE" among other words does not
    // count. Lines whose content is not a string are passed over.
    for (const Json& line : message["data"]) {
        if (line["content"].is_string() && rec::fromStd(line["content"].get<std::string>()) == text)
            return true;
    }
    return false;
}

// Lets time pass on the clock a millisecond at a time, with the event loop running in between as
// it does while real time passes (awaited signals resume their waiters from the event loop).
void drive(ManualClock& clock, std::chrono::milliseconds total)
{
    // Small steps matter: a waiter that resumes from the event loop may start its next wait there.
    // Were 30 s passed in one jump, that wait would begin only after the jump and not have run at
    // all.
    for (std::chrono::milliseconds passed{0}; passed < total; passed += 1ms) {
        clock.advance(1ms);
        QCoreApplication::processEvents();
    }
}

// Takes a QVariant because the tests store strings as well as a boolean.
void store(const char* key, const QVariant& value)
{
    QCoro::waitFor(LocalStorage(key).setData(value));
}

} // namespace

// Runs the real dispatch and the real built-in printer service over a fake terminal channel,
// spooler, Bluetooth connector and document printer. The channel and the dispatch share one manual
// clock, so the delay of an answer and the limit set on it are measured on the same time.
class ReceiptPrintServiceTest : public TempStoreTest {
protected:
    void SetUp() override
    {
        TempStoreTest::SetUp();
        AppLocalizations::setActiveLanguage(QStringLiteral("fr"));
        currentDeviceType = DeviceType::generic;
        m_previous = print_notice::setPresenter([this](QWidget*, const QString& text) { messages << text; });
        // The answers of a terminal that is ready to print. isPrinterAvailable is left out on
        // purpose: each test that needs the built-in printer gives that answer itself.
        channel->replies[QStringLiteral("getPrinterWidth")] = 384;
        channel->replies[QStringLiteral("getPrinterStatus")] = 0;
        channel->replies[kPrintLandi] = true;
    }
    void TearDown() override
    {
        // The presenter captures this fixture, and the device type is a global; either would leak
        // into the next test if left as it is.
        print_notice::setPresenter(m_previous);
        currentDeviceType = DeviceType::generic;
    }

    // Starts a print of the receipt; what became of it is read once time has been driven.
    QCoro::Task<bool> startPrint(const ReceiptTicketData& receipt, bool doublePrint)
    {
        // The task is handed back without being waited for, so a test can drive the clock while
        // the print is under way.
        return service.printReceipt(&screen, receipt, doublePrint, [this] { messages << kNotConfigured; });
    }
    QList<FakeTerminalChannel::Call> terminalPrints() const
    {
        // The calls keep their order, so the first entry is the receipt and the second, if there
        // is one, the copy.
        QList<FakeTerminalChannel::Call> prints;
        for (const auto& call : channel->calls) {
            if (call.method == kPrintLandi)
                prints << call;
        }
        return prints;
    }

    QWidget screen;
    QStringList messages;
    // The order of these members counts: the channel needs the clock, the built-in service the
    // channel, and the dispatch all of them. They are destroyed in reverse, so the dispatch goes
    // before the clock and the service it points to.
    ManualClock clock;
    std::shared_ptr<FakeTerminalChannel> channel = std::make_shared<FakeTerminalChannel>(clock);
    LandiPrintService landi{channel};
    std::shared_ptr<RecordingSpooler> spooler = std::make_shared<RecordingSpooler>();
    std::shared_ptr<FakeBluetoothConnector> bluetooth = std::make_shared<FakeBluetoothConnector>();
    std::shared_ptr<FakeDocumentPrinter> documents = std::make_shared<FakeDocumentPrinter>();
    ReceiptPrintService service{{std::make_shared<WindowsRawPrinterService>(spooler, nullptr), bluetooth, &landi,
                                 documents, &clock}};

private:
    print_notice::Presenter m_previous;
};

TEST_F(ReceiptPrintServiceTest, TheBuiltInPrinterIsUsedOnlyWhenTheTerminalAnswersWithin5Seconds)
{
    // The limit is checked from both sides: an answer after 4999 ms is in time, one after 5001 ms
    // is too late even though it says yes. An answer of false and no answer at all both rule the
    // built-in printer out, and so does a device of another type.
    const struct {
        DeviceType device;
        std::optional<bool> available; // none: the channel is not answered at all
        std::chrono::milliseconds answerAfter;
        bool builtIn;
    } cases[] = {
        {DeviceType::landi, true, 0ms, true},
        {DeviceType::landi, true, 4999ms, true},
        {DeviceType::landi, true, 5001ms, false},
        {DeviceType::landi, false, 0ms, false},
        {DeviceType::landi, std::nullopt, 0ms, false},
        {DeviceType::generic, true, 0ms, false},
    };
    for (const auto& c : cases) {
        currentDeviceType = c.device;
        channel->calls.clear();
        messages.clear();
        // The fake is shared by all rows; an answer left from the row before would turn the row
        // without an answer into one with it.
        channel->replies.remove(QStringLiteral("isPrinterAvailable"));
        if (c.available)
            channel->replies[QStringLiteral("isPrinterAvailable")] = *c.available;
        channel->delays[QStringLiteral("isPrinterAvailable")] = c.answerAfter;

        auto printing = startPrint(sampleSale(), false);
        drive(clock, 30s); // both availability questions and their limits
        // Waiting does not move the manual clock, so the print must already be over here. Two
        // questions of at most 5 s each take 10 s, well within the 30 s driven.
        const bool printed = QCoro::waitFor(std::move(printing));
        const std::string label = enumText(c.device).toStdString() + " after " + std::to_string(c.answerAfter.count());
        EXPECT_EQ(printed, c.builtIn) << label;
        EXPECT_EQ(terminalPrints().size(), c.builtIn ? 1 : 0) << label;
        // Without the built-in printer nothing else is configured here.
        EXPECT_EQ(messages, c.builtIn ? QStringList() : QStringList{kNotConfigured}) << label;
        // For another type of device the terminal must not even be asked, so the list of calls has
        // to be empty and not just free of prints.
        if (c.device == DeviceType::generic) {
            EXPECT_TRUE(channel->calls.isEmpty());
        }
    }
}

TEST_F(ReceiptPrintServiceTest, DoublePrintingOnTheBuiltInPrinterSendsTheCopyTwoSecondsLater)
{
    currentDeviceType = DeviceType::landi;
    channel->replies[QStringLiteral("isPrinterAvailable")] = true;
    auto printing = startPrint(sampleSale(), true);
    // One millisecond short of the pause the receipt is out and the copy still waits; the next
    // millisecond releases it.
    drive(clock, 1999ms);
    ASSERT_EQ(terminalPrints().size(), 1);
    drive(clock, 1ms);
    ASSERT_TRUE(QCoro::waitFor(std::move(printing)));

    const auto prints = terminalPrints();
    ASSERT_EQ(prints.size(), 2);
    // Only the second print may be marked as a copy; a mark on the first would hand the customer a
    // copy for a receipt.
    EXPECT_FALSE(messageHolds(prints[0].arguments, QStringLiteral("COPIE")));
    EXPECT_TRUE(messageHolds(prints[1].arguments, QStringLiteral("COPIE")));
    // Measured between the two calls themselves, so the test also holds if something before the
    // first print came to take time.
    EXPECT_EQ(prints[1].at - prints[0].at, 2000ms);
    // Compared as text, so the order of the keys counts as well as their values.
    EXPECT_EQ(rec::dump(prints[0].arguments["config"]), QStringLiteral(R"({"printerType":"vector","openDrawer":true})"));
}

TEST_F(ReceiptPrintServiceTest, APrintThatTakesLongerThan20SecondsFailsAndNoCopyFollows)
{
    currentDeviceType = DeviceType::landi;
    channel->replies[QStringLiteral("isPrinterAvailable")] = true;
    // Longer than the 20 s limit, so the limit ends the print before the terminal answers. Double
    // printing is asked for, so a copy could follow if the failure were ignored.
    channel->delays[kPrintLandi] = 25s;
    // Turns the task's failure into a text that can be read later, after the time has been driven.
    auto failure = task_failure_detail::capture(startPrint(sampleSale(), true));
    drive(clock, 19999ms);
    // The call is not in the list while its delay runs. It turns up during the further 30 s, as 25
    // s then pass, and the count of one at the end shows that no copy was sent.
    EXPECT_TRUE(terminalPrints().isEmpty());
    drive(clock, 1ms);
    const auto error = QCoro::waitFor(std::move(failure));
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(*error, "the receipt print did not finish within 20 s");
    drive(clock, 30s); // the late answer changes nothing
    EXPECT_EQ(terminalPrints().size(), 1);
}

TEST_F(ReceiptPrintServiceTest, ABuiltInPrintThatFailsIsNotAPrint)
{
    currentDeviceType = DeviceType::landi;
    channel->replies[QStringLiteral("isPrinterAvailable")] = true;
    LogCapture log;
    // The status is looked at before printing: without paper the user gets a notice and the print
    // returns false. printLandiVector() is called directly, without the question about
    // availability; no answer is delayed here, so no time has to be driven.
    channel->replies[QStringLiteral("getPrinterStatus")] = LandiPrintService::kNoPaperStatus;
    EXPECT_FALSE(QCoro::waitFor(service.printLandiVector(&screen, sampleSale())));
    EXPECT_EQ(messages, QStringList{QStringLiteral("Pas de papier detecté")});

    channel->replies[QStringLiteral("getPrinterStatus")] = 0;
    // Without an answer the channel behaves as if the terminal did not know the method. That error
    // must end up in the log and as false, not escape from the print.
    channel->replies.remove(kPrintLandi);
    EXPECT_FALSE(QCoro::waitFor(startPrint(sampleSale(), true)));
    EXPECT_TRUE(log.contains(QStringLiteral("RECEIPT-PRINT[landi] error: No implementation found for method printLandiReceipt")));
    // A width of 576 dots lays the receipt out on 72 characters: rows of size 24.
    channel->replies[QStringLiteral("getPrinterWidth")] = 576;
    // The answer is a text and not true, and it still counts as printed.
    channel->replies[kPrintLandi] = "printed";
    EXPECT_TRUE(QCoro::waitFor(service.printLandiVector(&screen, sampleSale())));
    const Json data = terminalPrints().last().arguments["data"];
    // The lines have different shapes, so the column texts are read only where textColumn is an
    // object. The row sought is the heading of the product table.
    const auto heading = std::find_if(data.begin(), data.end(), [](const Json& line) {
        return line["textColumn"].is_object() && line["textColumn"]["texts"][0] == "PRODUITS";
    });
    ASSERT_NE(heading, data.end());
    EXPECT_EQ((*heading)["fontsize"], 24);
}

TEST_F(ReceiptPrintServiceTest, TheWindowsRouteFollowsTheChosenModeElseThePrintersName)
{
    // A chosen mode wins over the printer's name: the same name goes to the document in the second
    // row and to the spooler in the fourth, where "ticket" was chosen. In the fifth, "a4" sends a
    // ticket printer's name to the document route, which refuses it as not installed. A lone Wi-Fi
    // address counts as configured, so it ends in the failure notice and not in the callback.
    const struct {
        const char* windowsPrinter;
        const char* chosenMode;
        const char* bluetoothAddress;
        const char* wifi;
        QString reached; // "spooler <printer>", "document <printer>" or ""
        QStringList messages;
    } cases[] = {
        {"EPSON TM-T20II", nullptr, nullptr, nullptr, "spooler EPSON TM-T20II", {}},
        {"HP LaserJet", nullptr, nullptr, nullptr, "document HP LaserJet", {}},
        {"XP-80C", nullptr, nullptr, nullptr, "spooler XP-80C", {}},
        {"HP LaserJet", "ticket", nullptr, nullptr, "spooler HP LaserJet", {}},
        {"POS-80", "a4", nullptr, nullptr, "", {"Impression Windows A4 impossible: the preferred printer \"POS-80\" is not installed"}},
        {nullptr, nullptr, "COM99", nullptr, "", {"Impression échouée. Vérifiez la dernière configuration imprimante."}},
        {nullptr, nullptr, nullptr, "192.168.1.50", "", {"Impression échouée. Vérifiez la dernière configuration imprimante."}},
        {nullptr, nullptr, nullptr, nullptr, "", {kNotConfigured}},
    };
    for (const auto& c : cases) {
        // The chosen mode and the last type must go along with the addresses: a "ticket" left from
        // one row would decide the route of a later one that leaves the mode open.
        for (const char* key : {StorageKeys::winPrinterName, StorageKeys::winPrinterMode, StorageKeys::winPrinterModeChosen,
                                StorageKeys::bluetoothPrinterAddress, StorageKeys::wifiPrinterIp,
                                StorageKeys::printerLastConfigType})
            QCoro::waitFor(LocalStorage(key).removeData());
        if (c.windowsPrinter)
            QCoro::waitFor(WindowsRawPrinterService::setPreferredPrinter(QString::fromUtf8(c.windowsPrinter)));
        if (c.chosenMode)
            QCoro::waitFor(WindowsRawPrinterService::setPrinterMode(QString::fromLatin1(c.chosenMode)));
        if (c.bluetoothAddress)
            store(StorageKeys::bluetoothPrinterAddress, QString::fromLatin1(c.bluetoothAddress));
        if (c.wifi)
            store(StorageKeys::wifiPrinterIp, QString::fromLatin1(c.wifi));
        spooler->jobs.clear();
        documents->printed.clear();
        messages.clear();

        const bool printed = QCoro::waitFor(startPrint(sampleSale(), false));
        // Both routes are collected in one list, so a receipt that reached the spooler and the
        // document printer would read "spooler X,document X" and fail.
        QStringList reached;
        for (const auto& job : spooler->jobs)
            reached << QStringLiteral("spooler ") + job.printer;
        for (const auto& document : documents->printed)
            reached << QStringLiteral("document ") + document.printer;
        const std::string label = c.windowsPrinter ? c.windowsPrinter : "no Windows printer";
        EXPECT_EQ(reached.join(QLatin1Char(',')), c.reached) << label;
        // The return value must agree with what was reached: true exactly in the rows where a
        // printer got the receipt.
        EXPECT_EQ(printed, !c.reached.isEmpty()) << label;
        EXPECT_EQ(messages, c.messages) << label;
    }
}

TEST_F(ReceiptPrintServiceTest, DoublePrintingSendsTheCopyRightAfterAPrintedReceipt)
{
    QCoro::waitFor(WindowsRawPrinterService::setPreferredPrinter(QStringLiteral("POS-58")));
    // The clock is not driven, so the copy must follow without the two-second pause of the
    // built-in printer; a wait on the manual clock would never end here.
    ASSERT_TRUE(QCoro::waitFor(startPrint(sampleSale(), true)));
    ASSERT_EQ(spooler->jobs.size(), 2);
    EXPECT_FALSE(spooler->jobs[0].bytes.contains("COPIE"));
    EXPECT_TRUE(spooler->jobs[1].bytes.contains("COPIE"));

    // A receipt that did not print gets no copy.
    spooler->jobs.clear();
    spooler->answer = {false, 1722};
    EXPECT_FALSE(QCoro::waitFor(startPrint(sampleSale(), true)));
    // The spooler records a job even when it refuses it, so the one entry is the failed receipt
    // and a second would be an unwanted copy.
    EXPECT_EQ(spooler->jobs.size(), 1);
}

TEST_F(ReceiptPrintServiceTest, TheDocumentGoesOnlyToThePreferredPrinter)
{
    // There is no falling back to another printer: with no preferred one, or with one that is not
    // installed, the document is refused although two others are there. With no printer installed
    // at all, the message is the one for no configured printer, even if a name is stored.
    const struct {
        const char* preferred;
        QStringList installed;
        // The error the printer gives while printing; its text must reach the user after the fixed
        // beginning of the message.
        std::optional<QString> refusal;
        bool raster;
        QString printedOn;
        QString message;
    } cases[] = {
        {"Office", {"HP LaserJet", "Office"}, std::nullopt, false, "Office", ""},
        {"Office", {"HP LaserJet", "Office"}, std::nullopt, true, "Office", ""},
        {nullptr, {"HP LaserJet", "Office"}, std::nullopt, false, "",
         "Impression Windows A4 impossible: No configured Windows printer for direct print"},
        {"Old Office", {"HP LaserJet", "Office"}, std::nullopt, false, "",
         "Impression Windows A4 impossible: the preferred printer \"Old Office\" is not installed"},
        {"Office", {}, std::nullopt, false, "", "Impression Windows A4 impossible: No configured Windows printer for direct print"},
        {"Office", {"Office"}, QStringLiteral("the printer Office reported an error"), false, "",
         "Impression Windows A4 impossible: the printer Office reported an error"},
    };
    for (const auto& c : cases) {
        // The row without a preferred printer needs the key gone, or the name from the row before
        // would still be found.
        if (c.preferred)
            store(StorageKeys::winPrinterName, QString::fromLatin1(c.preferred));
        else
            QCoro::waitFor(LocalStorage(StorageKeys::winPrinterName).removeData());
        store(StorageKeys::a4RasterPrint, c.raster);
        // Everything the fake answers or has recorded is set again for each row, so no row depends
        // on the one before it.
        documents->printers = c.installed;
        documents->failure = c.refusal;
        documents->printed.clear();
        messages.clear();

        const bool printed = QCoro::waitFor(service.printA4(&screen, sampleSale()));
        const std::string label = std::string(c.preferred ? c.preferred : "none") + (c.raster ? " raster" : "");
        EXPECT_EQ(printed, !c.printedOn.isEmpty()) << label;
        EXPECT_EQ(messages, c.message.isEmpty() ? QStringList() : QStringList{c.message}) << label;
        // Fatal on purpose: the checks below read the first entry, which must exist.
        ASSERT_EQ(documents->printed.size(), c.printedOn.isEmpty() ? 0 : 1) << label;
        if (!c.printedOn.isEmpty()) {
            EXPECT_EQ(documents->printed[0].printer, c.printedOn);
            // The stored raster setting has to travel with the document, so both values are tried
            // on the same printer.
            EXPECT_EQ(documents->printed[0].raster, c.raster);
            // The name of the print job is built from the ticket's number.
            EXPECT_EQ(documents->printed[0].job, QStringLiteral("Receipt V-0042"));
        }
    }
}
