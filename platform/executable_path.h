#pragma once

#include <QString>

namespace platform {

// The folder of the running program's own file (symbolic links resolved), whatever the working
// folder; usable before any Qt application object exists.
QString executableDirectory();

// The folder of the loaded file (the program or a shared library) that holds the code or data at
// `address`, symbolic links resolved; empty when no loaded file holds it.
QString moduleDirectory(const void* address);

} // namespace platform
