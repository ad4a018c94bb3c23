#pragma once

#include <QList>
#include <QString>

#include <memory>
#include <optional>

namespace platform {

// The serial ports the OS knows of, as its own device list reports them (the registry's
// serial device map on Windows, sysfs on Linux).
class SerialPortRegistry {
public:
    struct Device {
        QString deviceName; // the driver's name for the device (\Device\BthModem0, pl2303)
        QString port;       // the port name to open (COM7, ttyUSB0)
    };

    virtual ~SerialPortRegistry() = default;
    // In the order the OS lists them.
    virtual QList<Device> devices() = 0;
    // The paired Bluetooth device's name behind a Bluetooth serial device, where the OS keeps one.
    virtual std::optional<QString> bluetoothDeviceName(const QString& deviceName) = 0;
};

std::unique_ptr<SerialPortRegistry> createSerialPortRegistry();

// The name a serial port library opens for a port name: COM ports stay as they are on
// Windows; on Linux COMn is the n-th legacy port (ttyS(n-1)) and any other name is kept.
QString serialPortSystemName(const QString& port);

} // namespace platform
