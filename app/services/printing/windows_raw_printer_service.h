#pragma once

#include "app/services/printing/paper_size.h"
#include "app/services/printing/printer_send_result.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace platform {
class RawSpooler;
class SerialPortRegistry;
} // namespace platform

// A serial port as the port picker shows it.
struct ComPortEntry {
    QString description; // the paired Bluetooth device's name, else the kind and driver name
    QString port;        // as the OS names it: COM5, ttyUSB0

    bool operator==(const ComPortEntry&) const = default;
};

// The tag of this service's log lines: "[WIN-RAW]" where the spooler is Windows', "[RAW]" where
// it is another system's (CUPS).
inline QString rawPrinterLogTag()
{
#ifdef Q_OS_WIN
    return QStringLiteral("[WIN-RAW]");
#else
    return QStringLiteral("[RAW]");
#endif
}

// The ticket printer of this PC: carries finished ESC/POS streams to an installed printer
// through the print spooler (one raw job) or straight to a serial port, lists the installed
// printers and the serial ports, and keeps the printer settings in the preference store.
// Holds no state: create one where needed. The settings operations are static; they read the
// store at every call.
class WindowsRawPrinterService {
public:
    // On the OS's spooler and serial port registry.
    WindowsRawPrinterService();
    WindowsRawPrinterService(std::shared_ptr<platform::RawSpooler> spooler,
                             std::shared_ptr<platform::SerialPortRegistry> serialPorts);

    // ---- transports (windows_raw_printer_service.cpp) -------------------------------------
    // One raw job "ESC_POS Receipt" with the bytes unchanged, to printerName when given, else
    // to the preferred printer. An empty or missing name gives (false, 1801) at once.
    QCoro::Task<PrinterSendResult> printEscPos(QByteArray bytes, std::optional<QString> printerName = std::nullopt) const;
    // The bytes with their ending rewritten for the port's auto-cut and bottom feed settings,
    // at 9600 baud 8N1. Succeeds only when every byte was written within the time limit.
    QCoro::Task<PrinterSendResult> printEscPosToComPort(QByteArray bytes, QString port) const;
    QCoro::Task<QStringList> listPrinters() const;
    // Strips the trailing feeds and cuts, then ends the ticket with feedLines (0..12) line
    // feeds and, with autoCut, a partial cut; without cut and feed, one line feed.
    static QByteArray normalizeBluetoothTicketEnding(const QByteArray& bytes, bool autoCut, int feedLines);
    // The time a serial write of `length` bytes may take at `baudRate`: 5 s plus twice the
    // time the line needs for the bytes.
    static int serialWriteLimitMs(qsizetype length, int baudRate);

    // ---- serial port discovery (com_port_discovery.cpp) -----------------------------------
    // Every serial port the OS reports, sorted by the number in its name.
    QList<ComPortEntry> listComPorts() const;
    static QString describeDevice(const QString& device);

    // ---- settings (windows_raw_printer_settings.cpp) --------------------------------------
    static QCoro::Task<std::optional<QString>> getPreferredPrinter();
    // Stores the name, makes "windows_raw" the last configured type and stores the mode
    // guessed from the name (detectPrinterMode); a mode the user chose for the printer before
    // is forgotten.
    static QCoro::Task<> setPreferredPrinter(QString name);
    static QCoro::Task<QString> getPrinterMode();
    // The mode the user chose ("ticket" or "a4"), which wins over any guess from the name.
    static QCoro::Task<> setPrinterMode(QString mode);
    // Whether the stored mode is the user's choice rather than a guess.
    static QCoro::Task<bool> isPrinterModeChosen();
    static QCoro::Task<QString> getA4PaperSize();
    // 80 mm only for mode "a4" with a paper other than "a5"; 58 mm otherwise.
    static QCoro::Task<PaperSize> getConfiguredPaperSize();
    // The stored code table, trimmed and upper-cased, so that a receipt prints in the table the
    // merchant chose; CP850 when none is stored. The other names of a table give its usual
    // name: PC850 is CP850, WINDOWS-1252 is CP1252.
    static QCoro::Task<QString> getPreferredCodeTable();
    static QCoro::Task<> setPreferredCodeTable(QString name);
    static QCoro::Task<std::optional<QString>> getPreferredBtComPort();
    static QCoro::Task<> setPreferredBtComPort(QString port);
    // Forgets the COM port, and the last configured type when it is that port ("windows_bt_com"),
    // so that no receipt goes to a printer that was removed. The auto-cut choice stays.
    static QCoro::Task<> clearBtComPort();
    static QCoro::Task<bool> getBtAutoCutEnabled();
    static QCoro::Task<> setBtAutoCutEnabled(bool enabled);
    // Forgets the Windows printer, its code table, mode and paper; the COM port, the auto-cut
    // choice and the last configured type stay.
    static QCoro::Task<> clearConfiguration();
    // The one rule that tells a ticket printer from an office printer by its name:
    //  - a ticket-printer word (pos, thermal, thermique, ticket, receipt, or a ticket-printer
    //    maker: bixolon, star, epson tm, gp-, rongta, xprinter, nprinter) or a roll width as a
    //    number of its own (58 or 80: "XP-58", "XP-80C", "TM-T20 80mm"): "ticket";
    //  - an office-printer word (a4, a5, l1, l3, xp, wf, "hp ", deskjet, laserjet, officejet,
    //    canon, pixma, brother, série, series): "a4";
    //  - no name, or a name that tells neither: nothing, the caller decides.
    static std::optional<QString> printerModeFromName(const QString& name);
    // The mode stored when a printer is set: the name's mode, "ticket" when the name tells nothing.
    static QString detectPrinterMode(const QString& name);

private:
    std::shared_ptr<platform::RawSpooler> m_spooler;
    std::shared_ptr<platform::SerialPortRegistry> m_serialPorts;
};
