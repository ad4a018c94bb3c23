/*
 * Builds a small imitation of the sysfs tree in a temporary folder and lets the registry list the
 * serial ports it finds there. Each entry made by the helper varies in two things, a driver link
 * and a type file, and these decide whether the port is listed and under which device name. No
 * real hardware is read, so the result is the same on every machine.
 */
#include "platform/linux/sysfs_serial_port_registry.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

void makeTty(const QDir& root, const QString& name, const QString& driver, const QString& type = QString())
{
    const QString tty = QStringLiteral("class/tty/") + name;
    ASSERT_TRUE(root.mkpath(tty));
    if (!driver.isEmpty()) {
        ASSERT_TRUE(root.mkpath(QStringLiteral("bus/drivers/") + driver));
        ASSERT_TRUE(root.mkpath(tty + QStringLiteral("/device")));
        // As in sysfs, the driver is a link to its folder under bus/drivers, and the folder's name
        // is what comes back as the device name.
        ASSERT_TRUE(QFile::link(root.filePath(QStringLiteral("bus/drivers/") + driver),
                                root.filePath(tty + QStringLiteral("/device/driver"))));
    }
    if (!type.isEmpty()) {
        QFile file(root.filePath(tty + QStringLiteral("/type")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(type.toUtf8() + "\n");
    }
}

} // namespace

TEST(SysfsSerialPortRegistryTest, ListsDeviceBackedAndBluetoothTtysOnly)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QDir root(dir.path());
    makeTty(root, QStringLiteral("tty0"), QString());                          // virtual terminal
    makeTty(root, QStringLiteral("ttyS0"), QStringLiteral("serial8250"), QStringLiteral("4"));
    makeTty(root, QStringLiteral("ttyS1"), QStringLiteral("serial8250"), QStringLiteral("0")); // no UART
    makeTty(root, QStringLiteral("ttyUSB0"), QStringLiteral("pl2303"));
    makeTty(root, QStringLiteral("ttyACM0"), QStringLiteral("cdc_acm"));
    makeTty(root, QStringLiteral("rfcomm0"), QString());

    platform::SysfsSerialPortRegistry registry(dir.path());
    QStringList found;
    for (const auto& device : registry.devices())
        found << device.deviceName + QLatin1Char('=') + device.port;
    // Sorted by port name, not in the order made above. tty0 has no device and ttyS1 has type 0,
    // so both are missing; ttyUSB0 and ttyACM0 have no type file and are still listed.
    EXPECT_EQ(found.join(QLatin1Char(' ')).toStdString(), "rfcomm=rfcomm0 cdc_acm=ttyACM0 serial8250=ttyS0 pl2303=ttyUSB0");
    EXPECT_EQ(platform::SysfsSerialPortRegistry(dir.path() + QStringLiteral("/absent")).devices().size(), 0);
}
