#pragma once

#include <QString>
#include <QStringList>

#include <vector>

namespace platform {

// The native facilities that the host makes available to the application, by kind.
enum class ExtensionKind {
    AudioPlayback,
    CharsetConversion,
    Connectivity,
    CloudMessagingCore,
    PosPrinter,
    DeviceIdentifier,
    Permissions,
    SystemPrinting,
    Share,
    UrlLauncher,
};

// The extensions registered by the host, in registration order. The host fills it once, before
// the application starts, and hands the same instance to the application, which reads it.
class ExtensionRegistry {
public:
    struct Entry {
        ExtensionKind kind;
        QString registrarName;
    };

    // Adds one extension; a kind registered twice keeps its first place.
    void registerExtension(ExtensionKind kind, const QString& registrarName);

    bool contains(ExtensionKind kind) const;
    const std::vector<Entry>& entries() const { return m_entries; }
    QStringList registrarNames() const;

private:
    std::vector<Entry> m_entries;
};

// Registers the platform's ten extensions in their fixed order.
void registerPlatformExtensions(ExtensionRegistry& registry);

} // namespace platform
