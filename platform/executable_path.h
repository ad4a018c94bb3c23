#pragma once

#include <QString>

namespace platform {

// The folder of the running program's own file (symbolic links resolved), whatever the working
// folder; usable before any Qt application object exists.
QString executableDirectory();

} // namespace platform
