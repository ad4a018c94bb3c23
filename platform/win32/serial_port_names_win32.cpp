// Windows: COM port names are opened as they are.
#include "platform/serial_port_registry.h"

namespace platform {

QString serialPortSystemName(const QString& port)
{
    return port;
}

} // namespace platform
