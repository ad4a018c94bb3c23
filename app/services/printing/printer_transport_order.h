#pragma once

#include "platform/bluetooth_printer_connector.h"

#include <QByteArray>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>

class WindowsRawPrinterService;

// How every ESC/POS ticket of the application reaches its printer: the transport configured last
// first, then a Bluetooth printer, a printer on a serial (COM) port, and a printer of the OS
// spooler, each only when it is configured; the first that takes the whole ticket ends it.
class PrinterTransportOrder {
public:
    using OnDeviceConnected = std::function<void(const platform::BluetoothPrinterDevice&)>;

    // How a delivery ended: ok when a transport took the ticket; otherwise the last transport
    // that failed with its error code ("COM(COM4), err=121", "RAW(Caisse 1), err=1801"), empty
    // when none was configured.
    struct Outcome {
        bool ok = false;
        QString lastFailure;

        // message, followed by " [" + lastFailure + "]" when a transport failed with a code.
        QString failureMessage(const QString& message) const;
    };

    // The transport names, as the last configured type stores them.
    static const QString bluetooth;
    static const QString comPort;  // "windows_bt_com"
    static const QString spooler;  // "windows_raw"
    // What send shows when no transport took the ticket.
    static const QString allFailedMessage;

    // Which printing path sends: the tags and words of its developer log lines.
    enum class LogPath { receipt, reprint, ticket };

    // On the OS's spooler, serial ports and Bluetooth connector.
    PrinterTransportOrder();
    PrinterTransportOrder(std::shared_ptr<WindowsRawPrinterService> windows,
                          std::shared_ptr<platform::BluetoothPrinterConnector> bluetoothConnector);

    // Sends the ticket; true when a transport took it. When none did, "Impression échouée.
    // Vérifiez la dernière configuration imprimante." is shown over context (while it is still
    // there). onDeviceConnected is told of a Bluetooth printer that took the ticket.
    QCoro::Task<bool> send(QByteArray ticket, QPointer<QWidget> context, OnDeviceConnected onDeviceConnected = {}) const;

    // Sends the ticket and shows nothing: the caller tells the outcome. With
    // strictBluetoothAddress, the Bluetooth transport is tried only for an address that looks
    // like one (isLikelyBluetoothAddress).
    QCoro::Task<Outcome> deliver(QByteArray ticket, bool strictBluetoothAddress = false) const;

    // Six pairs of hexadecimal digits separated by ":" or "-" (mixed or not), or twelve
    // hexadecimal digits, once trimmed.
    static bool isLikelyBluetoothAddress(const QString& text);

    // The order the transports are tried in: lastType first when there is one, then the three
    // transports, each once.
    static QStringList transportsToTry(const QString& lastType);

    // This order, logging as the given path does.
    PrinterTransportOrder loggingAs(LogPath path) const;

private:
    struct Targets;
    QCoro::Task<Outcome> sendThroughTransports(QByteArray ticket, OnDeviceConnected onDeviceConnected,
                                               bool strictBluetoothAddress) const;
    QCoro::Task<bool> tryTransport(const QString& type, const Targets& targets, const QByteArray& ticket,
                                   const OnDeviceConnected& onDeviceConnected, QString& lastFailure) const;

    std::shared_ptr<WindowsRawPrinterService> m_windows;
    std::shared_ptr<platform::BluetoothPrinterConnector> m_bluetooth;
    LogPath m_logPath = LogPath::receipt;
};
