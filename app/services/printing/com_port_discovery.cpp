// The serial port discovery of WindowsRawPrinterService: the ports the OS reports, each with
// a readable description.
#include "app/services/printing/windows_raw_printer_service.h"

#include "app/services/serial_port_order.h"
#include "app/utils/text_match.h"
#include "platform/serial_port_registry.h"

#include <QDebug>
#include <QHash>

// Works on the last part of the device path and tests the most telling names first. The USB test
// must stay ahead of the plain "serial" one: "ProlificSerial0" matches both and has to come out as
// USB.
QString WindowsRawPrinterService::describeDevice(const QString& device)
{
    // Without a backslash lastIndexOf gives -1, so mid(0) keeps the whole name.
    const QString part = device.mid(device.lastIndexOf(QLatin1Char('\\')) + 1);
    const QString lower = part.toLower();
    // Windows driver names, then the Linux USB-serial drivers (pl2303, ch341, ftdi_sio, cdc_acm).
    if (containsAny(lower, {"bthmodem", "rfcomm"}))
        return QStringLiteral("Bluetooth (") + part + QLatin1Char(')');
    if (containsAny(lower, {"usbser", "prolific", "ch340", "cp210", "pl2303", "ch341", "ftdi", "cdc_acm"}))
        return QStringLiteral("USB-Série (") + part + QLatin1Char(')');
    if (lower.contains(QLatin1String("serial")))
        return QStringLiteral("Port série (") + part + QLatin1Char(')');
    return part;
}

QList<ComPortEntry> WindowsRawPrinterService::listComPorts() const
{
    const QList<platform::SerialPortRegistry::Device> devices = m_serialPorts->devices();

    // Filled in a first pass, so that the second can prefer a paired name over the driver's. If a
    // port turns up twice, the later name replaces the earlier one.
    QHash<QString, QString> bluetoothNames; // port -> paired device name
    for (const auto& device : devices) {
        if (device.port.isEmpty() || !device.deviceName.toLower().contains(QLatin1String("bthmodem")))
            continue;
        const auto name = m_serialPorts->bluetoothDeviceName(device.deviceName);
        // A missing or empty name is not stored; the port then falls back to describeDevice.
        if (name && !name->isEmpty()) {
            bluetoothNames.insert(device.port, *name);
            qInfo().noquote() << rawPrinterLogTag() + " REGISTRY: " + device.port + " -> " + *name + " (from " + device.deviceName
                                     + ")";
        }
    }

    QList<ComPortEntry> entries;
    for (const auto& device : devices) {
        if (device.port.isEmpty())
            continue;
        // value() gives an empty string for a port without a stored name, which selects the
        // description from the driver name.
        const QString name = bluetoothNames.value(device.port);
        entries << ComPortEntry{name.isEmpty() ? describeDevice(device.deviceName) : name, device.port};
    }
    sortByPortNumber(entries, [](const ComPortEntry& entry) { return entry.port; });
    return entries;
}
