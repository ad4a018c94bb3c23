#pragma once

#include <QByteArray>
#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>

namespace platform {

// A Bluetooth POS printer as the connector knows it.
struct BluetoothPrinterDevice {
    QString name;
    QString address; // the device address (MAC)

    bool operator==(const BluetoothPrinterDevice&) const = default;
};

// The OS facility that connects to a Bluetooth POS printer and sends it bytes. Answers false
// where the OS offers no such connection; never throws for a printer that cannot be reached.
class BluetoothPrinterConnector {
public:
    virtual ~BluetoothPrinterConnector() = default;
    // Connects to the printer, classic Bluetooth or, with lowEnergy, Bluetooth Low Energy.
    virtual QCoro::Task<bool> connect(BluetoothPrinterDevice device, bool lowEnergy) = 0;
    // Sends the bytes to the connected printer; true when all of them were sent.
    virtual QCoro::Task<bool> send(QByteArray bytes) = 0;
    // Drops the connection to the printer, if there is one; true when one was dropped.
    virtual QCoro::Task<bool> disconnect() = 0;
};

// The connector of this OS. On a PC (Windows or Linux) POS printers paired over Bluetooth are
// reached as serial ports, so this connector connects to nothing: every operation answers false.
std::shared_ptr<BluetoothPrinterConnector> createBluetoothPrinterConnector();

} // namespace platform
