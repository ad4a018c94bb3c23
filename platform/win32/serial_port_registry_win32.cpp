// Windows: the serial device map that Windows keeps in the registry
// (HKLM\HARDWARE\DEVICEMAP\SERIALCOMM: value name = driver device name, data = port name), and
// the names of paired Bluetooth devices where the registry holds one.
#include "platform/serial_port_registry.h"

#include <QDebug>

#include <windows.h>

#include <vector>

namespace platform {
namespace {

constexpr DWORD kNameChars = 256;
constexpr DWORD kDataBytes = 512;
constexpr DWORD kStringBytes = 1024;

// Text from a zero-filled UTF-16 buffer, up to its terminator.
QString bufferText(const std::vector<wchar_t>& buffer)
{
    size_t length = 0;
    while (length < buffer.size() && buffer[length] != L'\0')
        ++length;
    return QString::fromWCharArray(buffer.data(), qsizetype(length));
}

// An open registry key, closed when it goes.
class RegistryKey {
public:
    explicit RegistryKey(const QString& path)
    {
        const std::wstring wide = path.toStdWString();
        m_status = RegOpenKeyExW(HKEY_LOCAL_MACHINE, wide.c_str(), 0, KEY_READ, &m_key);
    }
    ~RegistryKey()
    {
        if (isOpen())
            RegCloseKey(m_key);
    }
    RegistryKey(const RegistryKey&) = delete;
    RegistryKey& operator=(const RegistryKey&) = delete;

    bool isOpen() const { return m_status == ERROR_SUCCESS; }
    LONG status() const { return m_status; }
    HKEY handle() const { return m_key; }

    // A string value, read into a buffer of 1024 bytes; nothing when it cannot be read.
    std::optional<QString> readString(const wchar_t* valueName) const
    {
        std::vector<wchar_t> buffer(kStringBytes / sizeof(wchar_t) + 1, L'\0');
        DWORD size = kStringBytes;
        if (RegQueryValueExW(m_key, valueName, nullptr, nullptr, reinterpret_cast<BYTE*>(buffer.data()), &size)
            != ERROR_SUCCESS)
            return std::nullopt;
        return bufferText(buffer);
    }

private:
    HKEY m_key = nullptr;
    LONG m_status = ERROR_FILE_NOT_FOUND;
};

// FriendlyName, else Description, of one key.
std::optional<QString> queryBthDeviceFriendlyName(const QString& keyPath)
{
    const RegistryKey key(keyPath);
    if (!key.isOpen())
        return std::nullopt;
    auto name = key.readString(L"FriendlyName");
    if (!name || name->isEmpty())
        name = key.readString(L"Description");
    return name;
}

class Win32SerialPortRegistry final : public SerialPortRegistry {
public:
    QList<Device> devices() override
    {
        QList<Device> found;
        const RegistryKey key(QStringLiteral("HARDWARE\\DEVICEMAP\\SERIALCOMM"));
        if (!key.isOpen()) {
            qWarning().noquote() << QStringLiteral("[WIN-RAW] Cannot open SERIALCOMM: %1").arg(key.status());
            return found;
        }
        for (DWORD index = 0;; ++index) {
            std::vector<wchar_t> name(kNameChars, L'\0');
            std::vector<wchar_t> data(kDataBytes / sizeof(wchar_t) + 1, L'\0');
            DWORD nameChars = kNameChars;
            DWORD dataBytes = kDataBytes;
            if (RegEnumValueW(key.handle(), index, name.data(), &nameChars, nullptr, nullptr,
                              reinterpret_cast<BYTE*>(data.data()), &dataBytes)
                != ERROR_SUCCESS)
                break; // no more values, or a value too long for the buffers
            found << Device{bufferText(name), bufferText(data)};
        }
        return found;
    }

    std::optional<QString> bluetoothDeviceName(const QString& deviceName) override
    {
        const QStringList keys = {
            QStringLiteral("SYSTEM\\CurrentControlSet\\Services\\") + deviceName + QStringLiteral("\\Enum"),
            QStringLiteral("SYSTEM\\CurrentControlSet\\Enum\\BTHENUM"),
            QStringLiteral("SYSTEM\\CurrentControlSet\\Enum\\BTHOPM"),
        };
        for (const QString& keyPath : keys) {
            const auto name = queryBthDeviceFriendlyName(keyPath);
            if (name && !name->isEmpty())
                return name;
        }
        return std::nullopt;
    }
};

} // namespace

std::unique_ptr<SerialPortRegistry> createSerialPortRegistry()
{
    return std::make_unique<Win32SerialPortRegistry>();
}

} // namespace platform
