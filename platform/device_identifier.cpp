#include "platform/device_identifier.h"

#include <QCryptographicHash>
#include <QSysInfo>

#include <stdexcept>

namespace platform {

namespace {

// The OS machine identifier is meant to stay on the machine, so the application sends a hash of
// it salted with its own name: stable per machine, and not the raw identifier.
class MachineDeviceIdentifier : public DeviceIdentifier {
public:
    QString uniqueId() override
    {
        const QByteArray machineId = QSysInfo::machineUniqueId();
        if (machineId.isEmpty())
            throw std::runtime_error("this machine has no unique identifier");
        QCryptographicHash hash(QCryptographicHash::Sha256);
        hash.addData(QByteArrayLiteral("merchant-device-id:"));
        hash.addData(machineId);
        return QString::fromLatin1(hash.result().toHex().left(32)).toUpper();
    }
};

} // namespace

DeviceIdentifier& DeviceIdentifier::system()
{
    static MachineDeviceIdentifier identifier;
    return identifier;
}

} // namespace platform
