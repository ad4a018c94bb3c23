#pragma once

#include <QString>

#include <optional>

namespace platform {

// Gives the process a console for its diagnostic output: the parent's console when it was
// started from one, else a new console when a debugger is attached, else none. Where standard
// output and error are already connected (Linux), there is nothing to do.
void attachDiagnosticConsole();

// Switches the attached console to the UTF-8 code page, so that accented log lines read right.
// Gives the error text when the console refuses; nothing on success or where consoles are
// UTF-8 already.
std::optional<QString> setConsoleUtf8();

} // namespace platform
