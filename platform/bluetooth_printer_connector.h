#pragma once

#include <QByteArray>
#include <QObject>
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

// Where the connector stands with its printer. Only `connected` means bytes can be sent.
enum class BluetoothPrinterStatus { disconnected, connecting, connected };

// The OS facility that connects to a Bluetooth POS printer and sends it bytes. Answers false
// where the OS offers no such connection; never throws for a printer that cannot be reached.
// Every change of its status is announced by statusChanged(); listeners (the sale details
// screen) follow it and stop when they go.
class BluetoothPrinterConnector : public QObject {
    Q_OBJECT
public:
    ~BluetoothPrinterConnector() override = default;
    // Connects to the printer, classic Bluetooth or, with lowEnergy, Bluetooth Low Energy.
    virtual QCoro::Task<bool> connect(BluetoothPrinterDevice device, bool lowEnergy) = 0;
    // Sends the bytes to the connected printer; true when all of them were sent.
    virtual QCoro::Task<bool> send(QByteArray bytes) = 0;
    // Drops the connection to the printer, if there is one; true when one was dropped.
    virtual QCoro::Task<bool> disconnect() = 0;

    BluetoothPrinterStatus status() const { return m_status; }

signals:
    void statusChanged(platform::BluetoothPrinterStatus status);

protected:
    // Records the status and announces it when it changed.
    void setStatus(BluetoothPrinterStatus status);

private:
    BluetoothPrinterStatus m_status = BluetoothPrinterStatus::disconnected;
};

// The connector of this OS. On a PC (Windows or Linux) POS printers paired over Bluetooth are
// reached as serial ports, so this connector connects to nothing: every operation answers false
// and its status stays `disconnected`.
std::shared_ptr<BluetoothPrinterConnector> createBluetoothPrinterConnector();

// The one connector of the process (the printer manager's), made at first use; every part of
// the application that prints to or watches the Bluetooth printer uses this instance. Tests may
// put a connector of their own in its place (an empty pointer brings the OS's one back).
std::shared_ptr<BluetoothPrinterConnector> sharedBluetoothPrinterConnector();
void setSharedBluetoothPrinterConnector(std::shared_ptr<BluetoothPrinterConnector> connector);

} // namespace platform
