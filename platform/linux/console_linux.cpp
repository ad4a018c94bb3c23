// Linux: standard output and error are connected by whoever started the process, and terminals
// speak UTF-8, so there is nothing to prepare.
#include "platform/console.h"

namespace platform {

void attachDiagnosticConsole() {}

std::optional<QString> setConsoleUtf8()
{
    return std::nullopt;
}

} // namespace platform
