/*
 * Chooses between the host's registry, held as a borrowed pointer, and an own list that is filled
 * on first use.
 */
#include "app/main/platform_extensions.h"

#include "app/main/app_host.h"

namespace {

// Gives a reference to the pointer itself, so that usePlatformExtensionsOf() can assign through
// it.
const platform::ExtensionRegistry*& hostRegistry()
{
    static const platform::ExtensionRegistry* registry = nullptr;
    return registry;
}

const platform::ExtensionRegistry& ownRegistry()
{
    static const platform::ExtensionRegistry registry = [] {
        platform::ExtensionRegistry filled;
        platform::registerPlatformExtensions(filled);
        return filled;
    }();
    return registry;
}

} // namespace

const platform::ExtensionRegistry& platformExtensions()
{
    return hostRegistry() ? *hostRegistry() : ownRegistry();
}

void usePlatformExtensionsOf(const AppHost* host)
{
    // Only the address is kept, so the host must outlive every use; a null host brings back the
    // own list.
    hostRegistry() = host ? &host->extensions() : nullptr;
}
