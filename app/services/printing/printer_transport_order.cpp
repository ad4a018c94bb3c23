/*
 * Sends one ESC/POS ticket through the first transport that takes it. send and deliver both work
 * on a copy of the order and run sendThroughTransports, which reads the settings into a Targets,
 * gets the order from transportsToTry and awaits tryTransport for one name after another until it
 * returns true. Failure details travel back in the Outcome, whose failureMessage appends them to a
 * caller's text. When no transport takes the ticket, send shows a message over the screen, while
 * deliver leaves that to its caller.
 */
#include "app/services/printing/printer_transport_order.h"

#include "app/services/printing/bluetooth_printer_service.h"
#include "app/services/printing/print_notice.h"
#include "app/services/printing/printer_last_config_service.h"
#include "app/services/printing/windows_raw_printer_service.h"

#include <QDebug>
#include <QRegularExpression>

const QString PrinterTransportOrder::bluetooth = QStringLiteral("bluetooth");
const QString PrinterTransportOrder::comPort = QStringLiteral("windows_bt_com");
const QString PrinterTransportOrder::spooler = QStringLiteral("windows_raw");
const QString PrinterTransportOrder::allFailedMessage = QStringLiteral("Impression échouée. Vérifiez la dernière configuration imprimante.");

namespace {


// An absent setting and a blank one both become an empty text, which tryTransport takes as not
// configured.
QString trimmedOrEmpty(const std::optional<QString>& text)
{
    return text.value_or(QString()).trimmed();
}

bool isComPortName(const QString& address)
{
    // Only the prefix counts, in upper or lower case: "COM4" and "com4" both pass.
    return address.startsWith(QStringLiteral("COM"), Qt::CaseInsensitive);
}

// "true" / "false", as the log lines of the transports write an outcome.
QString transportOkText(bool ok)
{
    return ok ? QStringLiteral("true") : QStringLiteral("false");
}

} // namespace

// Where each transport would send the ticket, read from the settings at every print.
struct PrinterTransportOrder::Targets {
    QString bluetoothAddress;
    QString bluetoothName;
    // Taken from the Bluetooth address setting when that holds a COM name.
    QString comPort;
    QString windowsPrinter;
};

PrinterTransportOrder::PrinterTransportOrder()
    : PrinterTransportOrder(std::make_shared<WindowsRawPrinterService>(), platform::createBluetoothPrinterConnector())
{
}

PrinterTransportOrder::PrinterTransportOrder(std::shared_ptr<WindowsRawPrinterService> windows,
                                             std::shared_ptr<platform::BluetoothPrinterConnector> bluetoothConnector)
    : m_windows(std::move(windows)), m_bluetooth(std::move(bluetoothConnector))
{
}

QString PrinterTransportOrder::Outcome::failureMessage(const QString& message) const
{
    // With lastFailure "COM(COM4), err=121", the message "Failed" becomes "Failed [COM(COM4),
    // err=121]".
    if (lastFailure.isEmpty())
        return message;
    return message + QStringLiteral(" [") + lastFailure + QStringLiteral("]");
}

PrinterTransportOrder PrinterTransportOrder::loggingAs(LogPath path) const
{
    // Changes a copy, so the order it is called on keeps its own log path; both share the same
    // transports.
    PrinterTransportOrder order = *this;
    order.m_logPath = path;
    return order;
}

QStringList PrinterTransportOrder::transportsToTry(const QString& lastType)
{
    QStringList types;
    if (!lastType.isEmpty())
        types << lastType;
    // lastType "windows_raw" gives windows_raw, bluetooth, windows_bt_com: the check keeps it from
    // being tried twice. An unknown name stays in front, and tryTransport answers false for it, so
    // the three real transports still follow.
    for (const QString& type : {bluetooth, comPort, spooler}) {
        if (!types.contains(type))
            types << type;
    }
    return types;
}

bool PrinterTransportOrder::isLikelyBluetoothAddress(const QString& text)
{
    // One pair, then five times a separator and a pair, so "00:11-22:33:44:55" matches and an
    // address of five pairs does not.
    static const QRegularExpression pairs(QStringLiteral("^[0-9A-Fa-f]{2}([:-][0-9A-Fa-f]{2}){5}$"));
    static const QRegularExpression plain(QStringLiteral("^[0-9A-Fa-f]{12}$"));
    const QString trimmed = text.trimmed();
    return !trimmed.isEmpty() && (pairs.match(trimmed).hasMatch() || plain.match(trimmed).hasMatch());
}

QCoro::Task<bool> PrinterTransportOrder::send(QByteArray ticket, QPointer<QWidget> context,
                                              OnDeviceConnected onDeviceConnected) const
{
    // The transports run on copies of the parts, so that this order may go before they finish.
    const PrinterTransportOrder order = *this;
    // Exceptions of the Bluetooth connector end inside tryTransport. What arrives here comes from
    // reading the settings, from the COM or spooler transport, or from onDeviceConnected.
    try {
        const Outcome outcome = co_await order.sendThroughTransports(std::move(ticket), std::move(onDeviceConnected), false);
        if (!outcome.ok)
            print_notice::show(context, allFailedMessage);
        co_return outcome.ok;
    } catch (const std::exception& error) {
        qWarning().noquote() << "[RECEIPT-PRINT] bluetooth print error: " + QString::fromUtf8(error.what());
    }
    co_return false;
}

QCoro::Task<PrinterTransportOrder::Outcome> PrinterTransportOrder::deliver(QByteArray ticket, bool strictBluetoothAddress) const
{
    // The copy must be made before the first suspension: it lives in the coroutine's frame and
    // holds the shared transports, even when the caller's object is gone by the time the print
    // ends.
    const PrinterTransportOrder order = *this;
    co_return co_await order.sendThroughTransports(std::move(ticket), {}, strictBluetoothAddress);
}

QCoro::Task<PrinterTransportOrder::Outcome> PrinterTransportOrder::sendThroughTransports(
    QByteArray ticket, OnDeviceConnected onDeviceConnected, bool strictBluetoothAddress) const
{
    // Each setting is awaited in a statement of its own: g++ 12 mishandles the temporaries of a
    // co_await inside a conditional expression.
    const auto lastType = co_await PrinterLastConfigService::instance().getLastConfiguredType();
    const auto bluetoothAddress = co_await BluetoothPrinterService::getPreferredPrinterAddress();
    const auto bluetoothName = co_await BluetoothPrinterService::getPreferredPrinterName();
    const auto serialPort = co_await WindowsRawPrinterService::getPreferredBtComPort();
    const auto windowsPrinter = co_await WindowsRawPrinterService::getPreferredPrinter();

    Targets targets;
    targets.bluetoothAddress = trimmedOrEmpty(bluetoothAddress);
    targets.bluetoothName = trimmedOrEmpty(bluetoothName);
    // A COM name stored as the Bluetooth address wins over the serial port setting: address "COM4"
    // with serial port "COM7" prints to COM4, and the Bluetooth transport then skips itself.
    targets.comPort = isComPortName(targets.bluetoothAddress) ? targets.bluetoothAddress : trimmedOrEmpty(serialPort);
    targets.windowsPrinter = trimmedOrEmpty(windowsPrinter);
    // Has to follow the choice of the COM port: "COM4" is no Bluetooth address, so clearing it
    // earlier would lose the port.
    if (strictBluetoothAddress && !isLikelyBluetoothAddress(targets.bluetoothAddress))
        targets.bluetoothAddress.clear();

    Outcome outcome;
    const QStringList types = transportsToTry(trimmedOrEmpty(lastType));
    for (const QString& type : types) {
        // Each COM or spooler failure overwrites lastFailure, so the last one tried is reported; a
        // Bluetooth failure or a skipped transport leaves it as it was. It can be filled even when
        // a later transport succeeds, so ok has to be read first.
        if (co_await tryTransport(type, targets, ticket, onDeviceConnected, outcome.lastFailure)) {
            outcome.ok = true;
            break;
        }
    }
    co_return outcome;
}

QCoro::Task<bool> PrinterTransportOrder::tryTransport(const QString& type, const Targets& targets,
                                                      const QByteArray& ticket,
                                                      const OnDeviceConnected& onDeviceConnected,
                                                      QString& lastFailure) const
{
    bool ok = false;
    if (type == bluetooth) {
        if (targets.bluetoothAddress.isEmpty() || isComPortName(targets.bluetoothAddress))
            co_return false;
        const platform::BluetoothPrinterDevice device{
            targets.bluetoothName.isEmpty() ? QStringLiteral("Bluetooth Printer") : targets.bluetoothName,
            targets.bluetoothAddress};
        // A connector that throws counts as a failed transport: ok stays false and the loop goes
        // on to the next one.
        try {
            const bool connected = co_await m_bluetooth->connect(device, false);
            if (connected)
                ok = co_await m_bluetooth->send(ticket);
        } catch (const std::exception& error) {
            const QString why = QString::fromUtf8(error.what());
            switch (m_logPath) {
            case LogPath::reprint: qWarning().noquote() << "[REPRINT-WIN-BT] Bluetooth connector print failed: " + why; break;
            case LogPath::ticket: qWarning().noquote() << "[TICKET-WIN-BT] Failed: " + why; break;
            case LogPath::receipt: qWarning().noquote() << "[RECEIPT-PRINT] bluetooth send error: " + why; break;
            }
        }
        if (m_logPath == LogPath::reprint)
            qInfo().noquote() << "[REPRINT-WIN-BT] Sent via Bluetooth connector to "
                    + (targets.bluetoothName.isEmpty() ? targets.bluetoothAddress : targets.bluetoothName) + ": ok=" + transportOkText(ok);
        else if (m_logPath == LogPath::ticket)
            qInfo().noquote() << "[TICKET-WIN-BT] Sent: ok=" + transportOkText(ok);
        // Told only once the ticket was taken; a connection alone is not enough.
        if (ok && onDeviceConnected)
            onDeviceConnected(device);
    } else if (type == comPort) {
        if (targets.comPort.isEmpty())
            co_return false;
        const PrinterSendResult result = co_await m_windows->printEscPosToComPort(ticket, targets.comPort);
        ok = result.ok;
        if (!ok)
            lastFailure = QStringLiteral("COM(%1), err=%2").arg(targets.comPort).arg(result.code);
        const QString outcome = transportOkText(ok) + QStringLiteral(", err=") + QString::number(result.code);
        if (m_logPath == LogPath::reprint)
            qInfo().noquote() << "[REPRINT-WIN] Printed via configured BT COM port " + targets.comPort + ": ok=" + outcome;
        else if (m_logPath == LogPath::ticket)
            qInfo().noquote() << "[TICKET-WIN] COM port " + targets.comPort + ": ok=" + outcome;
    } else if (type == spooler) {
        if (targets.windowsPrinter.isEmpty())
            co_return false;
        const PrinterSendResult result = co_await m_windows->printEscPos(ticket, targets.windowsPrinter);
        ok = result.ok;
        if (!ok)
            lastFailure = QStringLiteral("RAW(%1), err=%2").arg(targets.windowsPrinter).arg(result.code);
        const QString outcome = transportOkText(ok) + QStringLiteral(", code=") + QString::number(result.code);
        if (m_logPath == LogPath::reprint)
            qInfo().noquote() << "Printed ticket on Windows: ok=" + outcome;
        else if (m_logPath == LogPath::ticket)
            qInfo().noquote() << "[TICKET-WIN] RAW: ok=" + outcome;
    } else {
        co_return false;
    }
    // Transports without a target have returned above, so the receipt log names only those really
    // tried.
    if (m_logPath == LogPath::receipt)
        qInfo().noquote() << "[RECEIPT-PRINT] transport " + type + (ok ? QStringLiteral(": ok") : QStringLiteral(": failed"));
    co_return ok;
}
