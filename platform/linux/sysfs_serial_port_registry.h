#pragma once

#include "platform/serial_port_registry.h"

namespace platform {

// Serial ports as sysfs lists them under <root>/class/tty: every tty backed by a device
// (named by its driver, such as pl2303, cdc_acm or serial8250) and every Bluetooth RFCOMM
// tty. Legacy 8250 ports without a UART behind them are left out. No Bluetooth names.
class SysfsSerialPortRegistry final : public SerialPortRegistry {
public:
    explicit SysfsSerialPortRegistry(QString sysfsRoot = QStringLiteral("/sys")) : m_root(std::move(sysfsRoot)) {}

    QList<Device> devices() override;
    std::optional<QString> bluetoothDeviceName(const QString&) override { return std::nullopt; }

private:
    QString m_root;
};

} // namespace platform
