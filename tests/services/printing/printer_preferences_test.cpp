/*
 * Checks how printer settings are written to the local store, read back and turned into a receipt
 * layout. Tests either go through the setters of the Windows and Bluetooth services or put raw
 * values under the keys, then read them through the getters, which clean them up or fall back to a
 * default. The two services share one record of the last configured type, so the order of the
 * setter calls decides what it holds. The rule that guesses a mode from a printer name is also
 * tested by itself, without the store.
 */
#include "app/data/local_storage.h"
#include "app/data/storage_keys.h"
#include "app/services/printing/bluetooth_printer_service.h"
#include "app/services/printing/escpos_receipt_layout.h"
#include "app/services/printing/printer_last_config_service.h"
#include "app/services/printing/wifi_printer_service.h"
#include "app/services/printing/windows_raw_printer_service.h"
#include "support/log_capture.h"
#include "support/temp_store.h"

#include <qcoro/qcorotask.h>

namespace {

// Blocks until the task has finished, so a write is complete before the next line reads it.
template <typename T>
T wait(QCoro::Task<T>&& task)
{
    return QCoro::waitFor(std::move(task));
}

// A plain function is preferred to the template when both match equally well, so tasks without a
// result come here.
void wait(QCoro::Task<>&& task)
{
    QCoro::waitFor(std::move(task));
}

// Writes straight to the key and passes by the services, so values that a setter would change or
// refuse can be put in the store.
void store(const char* key, const QVariant& value)
{
    wait(LocalStorage(key).setData(value));
}

// Reads the value as it lies in the store, without the trimming and defaults of the getters.
QVariant stored(const char* key)
{
    return wait(LocalStorage(key).getData());
}

std::optional<QString> lastType()
{
    return wait(PrinterLastConfigService::instance().getLastConfiguredType());
}

} // namespace

using Windows = WindowsRawPrinterService;
using Bluetooth = BluetoothPrinterService;

class PrinterPreferencesTest : public TempStoreTest {};

TEST_F(PrinterPreferencesTest, TextSettingsReadTrimmedAndEmptyOrNullAsNothing)
{
    EXPECT_EQ(wait(Windows::getPreferredPrinter()), std::nullopt);
    // Blank text and the word NULL both count as no setting, the latter after its spaces are
    // trimmed. A number is accepted and read as its digits.
    const std::pair<QVariant, std::optional<QString>> cases[] = {
        {QStringLiteral("  POS-58  "), QStringLiteral("POS-58")},
        {QStringLiteral(""), std::nullopt},
        {QStringLiteral(" NULL "), std::nullopt},
        {qlonglong(5), QStringLiteral("5")},
    };
    // The same value goes under both keys, which holds the two services to one rule.
    for (const auto& [value, expected] : cases) {
        store(StorageKeys::winPrinterName, value);
        store(StorageKeys::bluetoothPrinterAddress, value);
        EXPECT_EQ(wait(Windows::getPreferredPrinter()), expected) << value.toString().toStdString();
        EXPECT_EQ(wait(Bluetooth::getPreferredPrinterAddress()), expected) << value.toString().toStdString();
    }
}

TEST_F(PrinterPreferencesTest, SettingTheWindowsPrinterGuessesItsModeFromTheName)
{
    // A null log marks a name that tells nothing: the mode is then stored as ticket, but no
    // detection is logged. "EPSON TM-T20II" is such a name, since neither the brand nor the 20
    // decides anything.
    const struct {
        const char* name;
        const char* mode;
        const char* log;
    } cases[] = {
        {"HP LaserJet 1020", "a4", "Auto-detected A4 printer"},
        {"XP-80C", "ticket", "Auto-detected Ticket printer"},
        {"Imprimante série Epson", "a4", "Auto-detected A4 printer"},
        {"POS-58", "ticket", "Auto-detected Ticket printer"},
        {"Microsoft Print to PDF", "ticket", nullptr},
        {"EPSON TM-T20II", "ticket", nullptr},
    };
    for (const auto& c : cases) {
        // A new capture for each printer, so that the lines logged for the previous one cannot
        // satisfy the checks.
        LogCapture log;
        wait(Windows::setPreferredPrinter(QString::fromUtf8(c.name)));
        EXPECT_EQ(stored(StorageKeys::winPrinterMode).toString(), QString::fromLatin1(c.mode)) << c.name;
        EXPECT_EQ(stored(StorageKeys::winPrinterName).toString(), QString::fromUtf8(c.name));
        // Choosing a printer also records its kind as the last one configured, whatever mode was
        // guessed.
        EXPECT_EQ(lastType(), QStringLiteral("windows_raw"));
        EXPECT_EQ(log.contains(QStringLiteral("Auto-detected")), c.log != nullptr) << c.name;
        if (c.log) {
            EXPECT_TRUE(log.contains(rawPrinterLogTag() + QLatin1Char(' ') + QString::fromLatin1(c.log))) << c.name;
        }
        EXPECT_TRUE(log.contains(rawPrinterLogTag() + QStringLiteral(" Verified saved printer: \"") + QString::fromUtf8(c.name)
                                 + QStringLiteral("\", mode: ") + QString::fromLatin1(c.mode)));
    }
}

// One rule tells ticket printers from office printers, wherever a mode is guessed: the mode
// stored when the printer is set (a name that tells nothing: ticket) and the one a receipt is
// printed in when the user chose none (a name that tells nothing: an office printer).
TEST(PrinterModeRuleTest, TicketWordsAndRollWidthsFirstThenOfficeWords)
{
    // The last two columns differ only for names that tell nothing, such as the empty one.
    // "XP-80C" shows the order of the rule: XP alone points to an office printer, but 80 is a roll
    // width and is looked at first, so it is a ticket printer. "XP-2100" has no roll width, so XP
    // decides and it gets a4.
    const struct {
        const char* name;
        const char* stored;
        const char* printed;
    } cases[] = {
        {"", "ticket", "a4"},
        {"   ", "ticket", "a4"},
        {"EPSON TM-T20II Receipt", "ticket", "ticket"},
        {"POS-58", "ticket", "ticket"},
        {"POS-80", "ticket", "ticket"},
        {"POS-80 Series", "ticket", "ticket"}, // a ticket word wins over an office word
        {"XP-58", "ticket", "ticket"},         // a roll width wins over an office word
        {"XP-80C", "ticket", "ticket"},
        {"TM-T20 80mm", "ticket", "ticket"},
        {"XPrinter XP-58IIH", "ticket", "ticket"},
        {"Star TSP100", "ticket", "ticket"},
        {"Imprimante thermique", "ticket", "ticket"},
        {"GP-5890X", "ticket", "ticket"},
        {"Generic 80", "ticket", "ticket"},
        {"Imprimante 58", "ticket", "ticket"},
        {"HP LaserJet 1020", "a4", "a4"},
        {"HP LaserJet 1080", "a4", "a4"}, // 80 inside a model number is no roll width
        {"EPSON L3150 Series", "a4", "a4"},
        {"Canon PIXMA TS5080", "a4", "a4"},
        {"EPSON XP-2100", "a4", "a4"},
        {"Microsoft Print to PDF", "ticket", "a4"},
        {"Generic / Text Only", "ticket", "a4"},
    };
    for (const auto& c : cases) {
        const QString name = QString::fromUtf8(c.name);
        // detectPrinterMode() has the ticket fallback built in, while printerModeFromName()
        // returns nothing for an unknown name and leaves the fallback to its caller, here a4.
        EXPECT_EQ(Windows::detectPrinterMode(name), QString::fromLatin1(c.stored)) << c.name;
        EXPECT_EQ(Windows::printerModeFromName(name).value_or(QStringLiteral("a4")), QString::fromLatin1(c.printed))
            << c.name;
    }
}

TEST_F(PrinterPreferencesTest, AModeTheUserChoseIsKeptUntilAnotherPrinterIsSet)
{
    EXPECT_FALSE(wait(Windows::isPrinterModeChosen()));
    wait(Windows::setPreferredPrinter(QStringLiteral("HP LaserJet 1020")));
    // A guessed mode is stored but does not count as chosen; only setPrinterMode() makes it so.
    EXPECT_FALSE(wait(Windows::isPrinterModeChosen()));
    // Goes against the guess, which was a4 for this name, so the value read back can only be the
    // user's.
    wait(Windows::setPrinterMode(QStringLiteral("ticket")));
    EXPECT_EQ(wait(Windows::getPrinterMode()), QStringLiteral("ticket"));
    EXPECT_TRUE(wait(Windows::isPrinterModeChosen()));

    // A printer set afterwards gets its mode guessed again.
    wait(Windows::setPreferredPrinter(QStringLiteral("Canon PIXMA")));
    EXPECT_EQ(wait(Windows::getPrinterMode()), QStringLiteral("a4"));
    EXPECT_FALSE(wait(Windows::isPrinterModeChosen()));

    wait(Windows::setPrinterMode(QStringLiteral("a4")));
    // Clearing drops the mark of a choice along with the mode.
    wait(Windows::clearConfiguration());
    EXPECT_FALSE(wait(Windows::isPrinterModeChosen()));
}

TEST_F(PrinterPreferencesTest, PaperAndCodeTableForTickets)
{
    // The paper setting matters only in a4 mode: there a4 or no setting gives 80 mm and a5 gives
    // 58 mm. In ticket mode, or with no mode stored, the paper is 58 mm even if a4 is set.
    const struct {
        const char* mode;
        const char* paper;
        PaperSize expected;
    } papers[] = {
        {nullptr, nullptr, PaperSize::mm58}, {"ticket", "a4", PaperSize::mm58}, {"a4", "a4", PaperSize::mm80},
        {"a4", nullptr, PaperSize::mm80},    {"a4", "a5", PaperSize::mm58},
    };
    for (const auto& p : papers) {
        // Each row starts from a cleared configuration, and a null entry writes nothing.
        wait(Windows::clearConfiguration());
        if (p.mode)
            store(StorageKeys::winPrinterMode, QString::fromLatin1(p.mode));
        if (p.paper)
            store(StorageKeys::winA4PaperSize, QString::fromLatin1(p.paper));
        EXPECT_EQ(wait(Windows::getConfiguredPaperSize()), p.expected) << (p.mode ? p.mode : "-") << (p.paper ? p.paper : "-");
    }

    EXPECT_EQ(wait(Windows::getPreferredCodeTable()), QStringLiteral("CP850"));
    // Names are trimmed and put in upper case, other spellings such as "pc850" become the CP form,
    // and a blank name falls back to CP850. CP866 is kept as a setting even though the receipt
    // layout replaces it later.
    const std::pair<const char*, const char*> tables[] = {
        {" cp437 ", "CP437"}, {"CP850", "CP850"}, {"CP1252", "CP1252"}, {"Windows-1252", "CP1252"},
        {"pc850", "CP850"},   {" ", "CP850"},     {"cp866", "CP866"}};
    for (const auto& [storedName, expected] : tables) {
        wait(Windows::setPreferredCodeTable(QString::fromLatin1(storedName)));
        EXPECT_EQ(wait(Windows::getPreferredCodeTable()), QString::fromLatin1(expected)) << storedName;
    }
}

TEST_F(PrinterPreferencesTest, BottomFeedLinesAreClampedAndLenient)
{
    // The configured value tells whether anything usable is stored; the preferred one fills the
    // gap with 1, or with the caller's own default.
    EXPECT_EQ(wait(Bluetooth::getConfiguredTicketBottomFeedLines()), std::nullopt);
    EXPECT_EQ(wait(Bluetooth::getPreferredTicketBottomFeedLines()), 1);
    // Whole numbers are held between 0 and 12, so 20 becomes 12 and -4 becomes 0. Text is accepted
    // if it holds a number, but a floating-point value or a boolean counts as nothing, even 2.0.
    const std::pair<QVariant, std::optional<int>> cases[] = {
        {qlonglong(20), 12}, {qlonglong(-4), 0}, {QStringLiteral("3"), 3}, {QStringLiteral("abc"), std::nullopt},
        {2.0, std::nullopt}, {true, std::nullopt},
    };
    for (const auto& [value, expected] : cases) {
        store(StorageKeys::bluetoothTicketBottomFeedLines, value);
        EXPECT_EQ(wait(Bluetooth::getConfiguredTicketBottomFeedLines()), expected) << value.toString().toStdString();
        // The 7 is used only when nothing could be read. A value clamped to 0 stays 0.
        EXPECT_EQ(wait(Bluetooth::getPreferredTicketBottomFeedLines(7)), expected.value_or(7));
    }
    // The setter clamps as well, so the raw value in the store is already within the range.
    wait(Bluetooth::setPreferredTicketBottomFeedLines(-2));
    EXPECT_EQ(stored(StorageKeys::bluetoothTicketBottomFeedLines), QVariant(qlonglong(0)));
    wait(Bluetooth::setPreferredTicketBottomFeedLines(30));
    EXPECT_EQ(stored(StorageKeys::bluetoothTicketBottomFeedLines), QVariant(qlonglong(12)));
    wait(Bluetooth::clearPreferredTicketBottomFeedLines());
    EXPECT_EQ(wait(Bluetooth::getPreferredTicketBottomFeedLines()), 1);
}

TEST_F(PrinterPreferencesTest, LastConfiguredTypeFollowsTheLastPrinterSetAndSurvivesClearing)
{
    IntNotifier& revision = Bluetooth::preferredPrinterRevision();
    // The counter is shared by the whole process and may have moved before this test, so only the
    // increase is checked.
    const int before = revision.value();

    // The form of the address decides the type: a COM port, even in lower case with spaces around
    // it, is windows_bt_com, and a hardware address is bluetooth.
    wait(Bluetooth::setPreferredPrinter(QStringLiteral(" com4 "), QStringLiteral("Ticket BT")));
    EXPECT_EQ(lastType(), QStringLiteral("windows_bt_com"));
    wait(Bluetooth::setPreferredPrinter(QStringLiteral("00:11:22:33:44:55"), QStringLiteral("MPT-II")));
    EXPECT_EQ(lastType(), QStringLiteral("bluetooth"));
    EXPECT_EQ(revision.value(), before + 2);

    wait(Bluetooth::setPreferredPrinterType(QStringLiteral("a4")));
    wait(Bluetooth::setPreferredPaperSize(QStringLiteral("a5")));
    wait(Bluetooth::clearPreferredPrinter());
    // The three calls above raise the counter by one in total, so changing the type or the paper
    // size does not announce a new printer.
    EXPECT_EQ(revision.value(), before + 3);
    EXPECT_EQ(wait(Bluetooth::getPreferredPrinterAddress()), std::nullopt);
    // Type and paper size go back to their defaults with the address, but the last configured type
    // stays as it was.
    EXPECT_EQ(wait(Bluetooth::getPreferredPrinterType()), QStringLiteral("ticket"));
    EXPECT_EQ(wait(Bluetooth::getPreferredPaperSize()), QStringLiteral("a4"));
    EXPECT_EQ(lastType(), QStringLiteral("bluetooth"));

    wait(Windows::setPreferredBtComPort(QStringLiteral("COM5")));
    wait(Windows::setBtAutoCutEnabled(true));
    EXPECT_EQ(lastType(), QStringLiteral("windows_bt_com"));
    wait(Windows::setPreferredPrinter(QStringLiteral("POS-80")));
    // Clears the raw printer's name and mode only as far as the checks below show: the COM port
    // and its automatic cut survive, and so does the last configured type.
    wait(Windows::clearConfiguration());
    EXPECT_EQ(wait(Windows::getPreferredPrinter()), std::nullopt);
    EXPECT_EQ(wait(Windows::getPrinterMode()), QStringLiteral("ticket"));
    EXPECT_EQ(wait(Windows::getPreferredBtComPort()), QStringLiteral("COM5"));
    EXPECT_TRUE(wait(Windows::getBtAutoCutEnabled()));
    EXPECT_EQ(lastType(), QStringLiteral("windows_raw"));

    // A blank type reads as none, like the other text settings.
    store(StorageKeys::printerLastConfigType, QStringLiteral("  "));
    EXPECT_EQ(lastType(), std::nullopt);
}

TEST_F(PrinterPreferencesTest, WifiPrinterCountsOnlyWithAnAddress)
{
    EXPECT_FALSE(wait(WifiPrinterService::hasPreferredPrinter()));
    store(StorageKeys::wifiPrinterIp, QStringLiteral(""));
    EXPECT_FALSE(wait(WifiPrinterService::hasPreferredPrinter()));
    // Having a printer only takes a non-empty address. The getter returns the text as stored,
    // leading space included, where the Windows and Bluetooth getters trim theirs.
    store(StorageKeys::wifiPrinterIp, QStringLiteral(" 192.168.1.50"));
    EXPECT_TRUE(wait(WifiPrinterService::hasPreferredPrinter()));
    EXPECT_EQ(wait(WifiPrinterService::getPreferredPrinterIp()), QStringLiteral(" 192.168.1.50"));
}

TEST_F(PrinterPreferencesTest, ReceiptLayoutTakesItsSettingsFromTheStore)
{
    const ReceiptLayoutSettings defaults = wait(ReceiptLayoutSettings::load());
    EXPECT_EQ(defaults.codeTable, QStringLiteral("CP850"));
    EXPECT_EQ(defaults.paper, PaperSize::mm58);
    EXPECT_EQ(defaults.bottomFeedLines, 1);

    // Raw values in untidy forms, a lower-case name and a number as text, show that load() applies
    // the same cleaning as the getters.
    store(StorageKeys::winPrinterCodepage, QStringLiteral("cp866"));
    store(StorageKeys::winPrinterMode, QStringLiteral("a4"));
    store(StorageKeys::bluetoothTicketBottomFeedLines, QStringLiteral("5"));
    // From here on this name hides the stored() helper for the rest of the test.
    const ReceiptLayoutSettings stored = wait(ReceiptLayoutSettings::load());
    EXPECT_EQ(stored.codeTable, QStringLiteral("CP866"));
    // The setting keeps CP866, and the layout puts CP850 in its place only when it picks the table
    // for a receipt.
    EXPECT_EQ(EscPosReceiptLayout::receiptCodeTable(stored.codeTable), QStringLiteral("CP850"));
    // The mode is a4 and no paper size is stored, which gives 80 mm.
    EXPECT_EQ(stored.paper, PaperSize::mm80);
    EXPECT_EQ(stored.bottomFeedLines, 5);
}
