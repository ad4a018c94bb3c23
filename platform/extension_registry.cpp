/*
 * Keeps the host's native facilities in one vector whose order is the order of registration;
 * registerExtension asks contains before it appends, so no kind appears twice.
 */
#include "platform/extension_registry.h"

#include <algorithm>

namespace platform {

void ExtensionRegistry::registerExtension(ExtensionKind kind, const QString& registrarName)
{
    // The first registration wins as a whole: registering Share again under another registrar name
    // leaves both its place and its first name unchanged.
    if (!contains(kind))
        m_entries.push_back({kind, registrarName});
}

bool ExtensionRegistry::contains(ExtensionKind kind) const
{
    return std::any_of(m_entries.begin(), m_entries.end(), [kind](const Entry& entry) { return entry.kind == kind; });
}

QStringList ExtensionRegistry::registrarNames() const
{
    // Same order as entries(): the name at index i belongs to the entry at index i.
    QStringList names;
    for (const Entry& entry : m_entries)
        names << entry.registrarName;
    return names;
}

// Calling this twice on one registry adds nothing. The order holds only for a registry that starts
// empty: a kind already present, say Share, would stay ahead of AudioPlayback.
void registerPlatformExtensions(ExtensionRegistry& registry)
{
    // The order is fixed: later extensions may rely on the ones before them.
    registry.registerExtension(ExtensionKind::AudioPlayback, QStringLiteral("AudioPlaybackPlugin"));
    registry.registerExtension(ExtensionKind::CharsetConversion, QStringLiteral("CharsetConverterPlugin"));
    registry.registerExtension(ExtensionKind::Connectivity, QStringLiteral("ConnectivityPlugin"));
    registry.registerExtension(ExtensionKind::CloudMessagingCore, QStringLiteral("CloudMessagingCorePlugin"));
    registry.registerExtension(ExtensionKind::PosPrinter, QStringLiteral("PosPrinterPlugin"));
    registry.registerExtension(ExtensionKind::DeviceIdentifier, QStringLiteral("DeviceIdentifierPlugin"));
    registry.registerExtension(ExtensionKind::Permissions, QStringLiteral("PermissionsPlugin"));
    registry.registerExtension(ExtensionKind::SystemPrinting, QStringLiteral("SystemPrintingPlugin"));
    registry.registerExtension(ExtensionKind::Share, QStringLiteral("SharePlugin"));
    registry.registerExtension(ExtensionKind::UrlLauncher, QStringLiteral("UrlLauncherPlugin"));
}

} // namespace platform
