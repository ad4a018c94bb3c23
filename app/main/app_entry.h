#pragma once

#include "app/app_export.h"

class AppHost;

// The one function the host calls, once, after creating its window: starts the application's
// start-up inside the host and returns at once (0), or gives a non-zero code when the
// application cannot start. argc/argv are the program's arguments after its name, in UTF-8,
// in their order.
extern "C" APP_EXPORT int merchantAppMain(AppHost* host, int argc, const char* const* argv);

// The symbol the host looks up in the library.
inline constexpr const char* kMerchantAppMainSymbol = "merchantAppMain";
using MerchantAppMainFunction = int (*)(AppHost* host, int argc, const char* const* argv);
