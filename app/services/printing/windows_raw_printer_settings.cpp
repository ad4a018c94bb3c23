// The Windows printer settings of WindowsRawPrinterService, kept in the preference store.
#include "app/services/printing/windows_raw_printer_service.h"

#include "app/data/local_storage.h"
#include "app/data/preference_values.h"
#include "app/data/storage_keys.h"
#include "app/services/printing/printer_last_config_service.h"
#include "app/utils/log_channels.h"
#include "app/utils/text_match.h"

#include <QDebug>
#include <QRegularExpression>

namespace {

const QString kTicketMode = QStringLiteral("ticket");
const QString kA4Mode = QStringLiteral("a4");

// For the log lines: the quotes keep an empty name ("") apart from one that was never stored
// (null).
QString quoted(const std::optional<QString>& text)
{
    return text ? QLatin1Char('"') + *text + QLatin1Char('"') : QStringLiteral("null");
}

} // namespace

// The ticket test has to come first, because the office words include the short "xp". "XP-80C"
// becomes "xp-80c", has 80 as a number of its own and gives "ticket"; "XP-2100" has no ticket word
// and no roll width, so it falls through to "xp" and gives "a4". With the tests swapped, both
// would give "a4".
std::optional<QString> WindowsRawPrinterService::printerModeFromName(const QString& name)
{
    // A roll width as a number of its own: "XP-58", "XP-80C", "TM-T20 80mm", not "LaserJet 1080".
    static const QRegularExpression rollWidth(QStringLiteral("(?<![0-9])(58|80)(?![0-9])"));
    // The word lists are in lower case, so the name is brought to it first. The trim also means
    // that "hp " matches only when more text follows it.
    const QString lower = name.trimmed().toLower();
    if (lower.isEmpty())
        return std::nullopt;
    if (containsAny(lower, {"pos", "thermal", "thermique", "ticket", "receipt", "bixolon", "star", "epson tm", "gp-",
                            "rongta", "xprinter", "nprinter"})
        || rollWidth.match(lower).hasMatch())
        return kTicketMode;
    if (containsAny(lower, {"a4", "a5", "l3", "l1", "xp", "wf", "hp ", "deskjet", "laserjet", "officejet", "canon",
                            "pixma", "brother", "série", "series"}))
        return kA4Mode;
    return std::nullopt;
}

// Always gives a mode, so a name without a known word is stored as "ticket". A caller that must
// tell a guess from no answer needs printerModeFromName.
QString WindowsRawPrinterService::detectPrinterMode(const QString& name)
{
    return printerModeFromName(name).value_or(kTicketMode);
}

QCoro::Task<std::optional<QString>> WindowsRawPrinterService::getPreferredPrinter()
{
    const auto name = co_await preference_values::readTextOrNothing(StorageKeys::winPrinterName);
    developerTrace(rawPrinterLogTag() + " getPreferredPrinter() returned: " + quoted(name));
    co_return name;
}

// Each write is awaited before the next one starts, so the name is already stored when it is read
// back at the end.
QCoro::Task<> WindowsRawPrinterService::setPreferredPrinter(QString name)
{
    qInfo().noquote() << rawPrinterLogTag() + " Setting preferred printer to: " + quoted(name);
    co_await LocalStorage(StorageKeys::winPrinterName).setData(name);
    co_await PrinterLastConfigService::instance().setLastConfiguredType(QStringLiteral("windows_raw"));

    // The mode is settled here; the tests below only pick a log line. A name that became "ticket"
    // merely by default, with none of the listed words, logs neither line.
    const QString mode = detectPrinterMode(name);
    if (mode == kA4Mode)
        qInfo().noquote() << rawPrinterLogTag() + " Auto-detected A4 printer";
    else if (containsAny(name.toLower(), {"pos", "receipt", "ticket", "58", "80"}))
        qInfo().noquote() << rawPrinterLogTag() + " Auto-detected Ticket printer";
    co_await LocalStorage(StorageKeys::winPrinterMode).setData(mode);
    // Without this, a choice made for the previous printer would make isPrinterModeChosen present
    // the new guess as the user's own.
    co_await LocalStorage(StorageKeys::winPrinterModeChosen).removeData();

    // Read back from the store rather than taken from the argument, so the log shows the name that
    // was kept. The mode in that line is the computed one.
    const auto saved = co_await preference_values::readStoredText(StorageKeys::winPrinterName);
    qInfo().noquote() << rawPrinterLogTag() + " Verified saved printer: " + quoted(saved) + ", mode: " + mode;
}

QCoro::Task<QString> WindowsRawPrinterService::getPrinterMode()
{
    // The default agrees with the fallback of detectPrinterMode, so a missing mode and an
    // unrecognised name behave alike.
    co_return co_await preference_values::readTextOr(StorageKeys::winPrinterMode, kTicketMode);
}

QCoro::Task<> WindowsRawPrinterService::setPrinterMode(QString mode)
{
    // The text is stored as given. getConfiguredPaperSize compares it exactly, so anything but
    // lower-case "a4" leads to 58 mm there.
    co_await LocalStorage(StorageKeys::winPrinterMode).setData(mode);
    co_await LocalStorage(StorageKeys::winPrinterModeChosen).setData(true);
}

QCoro::Task<bool> WindowsRawPrinterService::isPrinterModeChosen()
{
    co_return co_await preference_values::readBoolOr(StorageKeys::winPrinterModeChosen, false);
}

QCoro::Task<QString> WindowsRawPrinterService::getA4PaperSize()
{
    co_return co_await preference_values::readTextOr(StorageKeys::winA4PaperSize, QStringLiteral("a4"));
}

QCoro::Task<PaperSize> WindowsRawPrinterService::getConfiguredPaperSize()
{
    // The paper is stored apart from the mode and survives a change of mode, so both are needed.
    // With nothing stored they read "ticket" and "a4", which gives 58 mm; once the mode is "a4",
    // the same default paper gives 80 mm.
    const QString mode = co_await getPrinterMode();
    const QString paper = co_await getA4PaperSize();
    co_return mode == kA4Mode && paper != QStringLiteral("a5") ? PaperSize::mm80 : PaperSize::mm58;
}

QCoro::Task<QString> WindowsRawPrinterService::getPreferredCodeTable()
{
    // The name is tidied here because setPreferredCodeTable stores it unchanged: " pc850 " becomes
    // "PC850" and comes out as "CP850".
    const QString stored =
        preference_values::storedText(co_await LocalStorage(StorageKeys::winPrinterCodepage).getData()).trimmed().toUpper();
    if (stored.isEmpty() || stored == QStringLiteral("PC850"))
        co_return QStringLiteral("CP850");
    if (stored == QStringLiteral("WINDOWS-1252"))
        co_return QStringLiteral("CP1252");
    // Other names pass through without a check, so the caller has to cope with a table it does not
    // know.
    co_return stored;
}

QCoro::Task<> WindowsRawPrinterService::setPreferredCodeTable(QString name)
{
    co_await LocalStorage(StorageKeys::winPrinterCodepage).setData(name);
}

QCoro::Task<std::optional<QString>> WindowsRawPrinterService::getPreferredBtComPort()
{
    co_return co_await preference_values::readTextOrNothing(StorageKeys::winBtComPort);
}

QCoro::Task<> WindowsRawPrinterService::setPreferredBtComPort(QString port)
{
    co_await LocalStorage(StorageKeys::winBtComPort).setData(port);
    // Takes over from "windows_raw" as the last configured type; the stored spooler printer itself
    // is kept.
    co_await PrinterLastConfigService::instance().setLastConfiguredType(QStringLiteral("windows_bt_com"));
}

QCoro::Task<bool> WindowsRawPrinterService::getBtAutoCutEnabled()
{
    // Off until the user turns it on; printEscPosToComPort then ends the ticket with line feeds
    // and no cut.
    co_return co_await preference_values::readBoolOr(StorageKeys::winBtAutoCut, false);
}

QCoro::Task<> WindowsRawPrinterService::setBtAutoCutEnabled(bool enabled)
{
    co_await LocalStorage(StorageKeys::winBtAutoCut).setData(enabled);
}

QCoro::Task<> WindowsRawPrinterService::clearConfiguration()
{
    // The chosen flag goes together with the mode; left behind, it would make the default "ticket"
    // look like the user's choice. Afterwards the getters fall back to "ticket", "a4" and "CP850".
    for (const char* key : {StorageKeys::winPrinterName, StorageKeys::winPrinterCodepage, StorageKeys::winPrinterMode,
                            StorageKeys::winPrinterModeChosen, StorageKeys::winA4PaperSize})
        co_await LocalStorage(key).removeData();
}

QCoro::Task<> WindowsRawPrinterService::clearBtComPort()
{
    co_await LocalStorage(StorageKeys::winBtComPort).removeData();
    PrinterLastConfigService& lastConfig = PrinterLastConfigService::instance();
    // The type is dropped only when it still names the serial port; if a spooler printer was set
    // later, "windows_raw" stays.
    if (co_await lastConfig.getLastConfiguredType() == QStringLiteral("windows_bt_com"))
        co_await LocalStorage(StorageKeys::printerLastConfigType).removeData();
}
