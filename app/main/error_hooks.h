#pragma once

#include <exception>

class AppHost;

// The two process-wide error hooks. A Bluetooth printer that is not connected
// (PlatformException "BT_NOT_CONNECTED") is never presented as an error: both hooks log it and
// go on.

// True when error is a PlatformException whose code is "BT_NOT_CONNECTED".
bool isBtNotConnectedError(std::exception_ptr error);

// For an exception that escaped the delivery of a UI event.
void frameworkErrorHook(std::exception_ptr error);

// For an exception that escaped a task nobody waits for. Gives true when handled; false lets
// the default reporting follow.
bool platformErrorHook(std::exception_ptr error);

// Installs both: the framework hook with the host, the platform hook for unawaited tasks.
void installErrorHooks(AppHost* host);
