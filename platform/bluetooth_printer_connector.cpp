// On a PC a Bluetooth printer is paired as a serial port and printed to through that port; the
// direct connection of the handheld terminals does not exist here.
#include "platform/bluetooth_printer_connector.h"

namespace platform {
namespace {

class AbsentBluetoothPrinterConnector final : public BluetoothPrinterConnector {
public:
    QCoro::Task<bool> connect(BluetoothPrinterDevice, bool) override { co_return false; }
    QCoro::Task<bool> send(QByteArray) override { co_return false; }
    QCoro::Task<bool> disconnect() override { co_return false; }
};

std::shared_ptr<BluetoothPrinterConnector>& sharedSlot()
{
    static std::shared_ptr<BluetoothPrinterConnector> connector;
    return connector;
}

} // namespace

void BluetoothPrinterConnector::setStatus(BluetoothPrinterStatus status)
{
    if (status == m_status)
        return;
    m_status = status;
    emit statusChanged(status);
}

QCoro::Task<std::vector<BluetoothPrinterDevice>> BluetoothPrinterConnector::search(bool, std::chrono::milliseconds)
{
    co_return std::vector<BluetoothPrinterDevice>();
}

void BluetoothPrinterConnector::startDiscovery(std::chrono::milliseconds)
{
    if (m_scanning)
        return;
    m_devices.clear();
    setScanning(true);
    // Nothing to look for here: the discovery ends on the next turn of the event loop.
    QMetaObject::invokeMethod(this, [this] { setScanning(false); }, Qt::QueuedConnection);
}

void BluetoothPrinterConnector::stopDiscovery()
{
    setScanning(false);
}

void BluetoothPrinterConnector::addDiscovered(const BluetoothPrinterDevice& device)
{
    for (const BluetoothPrinterDevice& known : m_devices)
        if (!device.address.isEmpty() && known.address == device.address)
            return;
    m_devices.push_back(device);
    emit deviceFound(device);
}

void BluetoothPrinterConnector::setScanning(bool scanning)
{
    if (scanning == m_scanning)
        return;
    m_scanning = scanning;
    emit scanningChanged(scanning);
    if (!scanning)
        emit discoveryFinished();
}

std::shared_ptr<BluetoothPrinterConnector> createBluetoothPrinterConnector()
{
    return std::make_shared<AbsentBluetoothPrinterConnector>();
}

std::shared_ptr<BluetoothPrinterConnector> sharedBluetoothPrinterConnector()
{
    auto& connector = sharedSlot();
    if (!connector)
        connector = createBluetoothPrinterConnector();
    return connector;
}

void setSharedBluetoothPrinterConnector(std::shared_ptr<BluetoothPrinterConnector> connector)
{
    sharedSlot() = std::move(connector);
}

} // namespace platform
