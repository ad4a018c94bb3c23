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
