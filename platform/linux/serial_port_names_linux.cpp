// Linux: serial ports are device files; a Windows-style COMn stands for the n-th legacy port.
#include "platform/serial_port_registry.h"

namespace platform {

QString serialPortSystemName(const QString& port)
{
    const QString trimmed = port.trimmed();
    if (trimmed.startsWith(QStringLiteral("COM"), Qt::CaseInsensitive)) {
        bool ok = false;
        const int number = trimmed.mid(3).toInt(&ok);
        if (ok && number >= 1)
            return QStringLiteral("/dev/ttyS%1").arg(number - 1);
    }
    return port;
}

} // namespace platform
