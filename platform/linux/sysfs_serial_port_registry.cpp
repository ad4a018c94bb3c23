/*
 * Lists the entries of the sysfs tty class in name order and pairs each kept one with its driver's
 * name, dropping those without a device behind them. Nothing is cached, so every call reads the
 * tree again.
 */
#include "platform/linux/sysfs_serial_port_registry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace platform {
namespace {

QString readTrimmed(const QString& path)
{
    // A file that cannot be opened reads as empty, so a tty without a type file stays listed.
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()).trimmed() : QString();
}

} // namespace

QList<SerialPortRegistry::Device> SysfsSerialPortRegistry::devices()
{
    QList<Device> found;
    const QDir ttys(m_root + QStringLiteral("/class/tty"));
    const QStringList names = ttys.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::System, QDir::Name);
    for (const QString& name : names) {
        // Taken before the driver check, which would drop an rfcomm tty without a driver link.
        if (name.startsWith(QStringLiteral("rfcomm"))) {
            found << Device{QStringLiteral("rfcomm"), name};
            continue;
        }
        const QFileInfo driver(ttys.filePath(name + QStringLiteral("/device/driver")));
        if (!driver.exists())
            continue; // virtual terminals and pseudo-terminals
        // The link's target ends in the driver's name: .../drivers/pl2303 gives pl2303.
        const QString driverName = QFileInfo(driver.canonicalFilePath()).fileName();
        // An 8250 port that the kernel reserved but found no UART for reports type 0.
        if (readTrimmed(ttys.filePath(name + QStringLiteral("/type"))) == QStringLiteral("0"))
            continue;
        found << Device{driverName.isEmpty() ? name : driverName, name};
    }
    return found;
}

std::unique_ptr<SerialPortRegistry> createSerialPortRegistry()
{
    return std::make_unique<SysfsSerialPortRegistry>();
}

} // namespace platform
