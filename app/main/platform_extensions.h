#pragma once

#include "platform/extension_registry.h"

class AppHost;

// The platform extensions the host registered before the application started, for the parts
// of the application that use one. Without a host (tests, tools) it is the platform's own list.
const platform::ExtensionRegistry& platformExtensions();

// Takes the host's registry; the application entry calls it once.
void usePlatformExtensionsOf(const AppHost* host);
