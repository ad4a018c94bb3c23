#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <memory>
#include <vector>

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
//
// Discovery: search() looks for printers once (classic Bluetooth or Low Energy) and gives what
// it found within the time limit; startDiscovery() runs a search in the background whose
// devices are announced one by one (deviceFound, gathered in devices()) and whose running state
// is announced by scanningChanged; discoveryFinished ends each one.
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

    // The printers a search of this kind finds within limit, in the order found.
    virtual QCoro::Task<std::vector<BluetoothPrinterDevice>> search(bool lowEnergy, std::chrono::milliseconds limit);
    // Starts a background discovery that ends by itself after limit (or at stopDiscovery); the
    // device list starts empty again. A discovery already running is left as it is.
    virtual void startDiscovery(std::chrono::milliseconds limit);
    virtual void stopDiscovery();

    BluetoothPrinterStatus status() const { return m_status; }
    bool isScanning() const { return m_scanning; }
    const std::vector<BluetoothPrinterDevice>& devices() const { return m_devices; }

signals:
    void statusChanged(platform::BluetoothPrinterStatus status);
    void deviceFound(platform::BluetoothPrinterDevice device);
    void scanningChanged(bool scanning);
    void discoveryFinished();

protected:
    // Records the status and announces it when it changed.
    void setStatus(BluetoothPrinterStatus status);
    // A device of the running discovery: listed once per address and announced.
    void addDiscovered(const BluetoothPrinterDevice& device);
    // Records the running state; ending a discovery announces discoveryFinished.
    void setScanning(bool scanning);

private:
    BluetoothPrinterStatus m_status = BluetoothPrinterStatus::disconnected;
    bool m_scanning = false;
    std::vector<BluetoothPrinterDevice> m_devices;
};

// The connector of this OS. On a PC (Windows or Linux) POS printers paired over Bluetooth are
// reached as serial ports, so this connector connects to nothing: every operation answers false,
// its status stays `disconnected` and a discovery finds nothing.
std::shared_ptr<BluetoothPrinterConnector> createBluetoothPrinterConnector();

// The one connector of the process (the printer manager's), made at first use; every part of
// the application that prints to or watches the Bluetooth printer uses this instance. Tests may
// put a connector of their own in its place (an empty pointer brings the OS's one back).
std::shared_ptr<BluetoothPrinterConnector> sharedBluetoothPrinterConnector();
void setSharedBluetoothPrinterConnector(std::shared_ptr<BluetoothPrinterConnector> connector);

} // namespace platform
