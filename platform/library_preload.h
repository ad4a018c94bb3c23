#pragma once

#include <QString>

namespace platform {

// Maps the shared library at path, and the libraries it needs, into the process for good, so
// that a later load of the same file finds it ready. Meant for a worker thread while the main
// thread creates the Qt application: it creates no Qt object and asks Qt nothing about threads,
// so the main thread stays Qt's main thread. The library's own initialisers run on the calling
// thread and must therefore touch no Qt object either. A failure is left for the real load to
// report. The library and the libraries it brings are bound at once, and the loader's tables of
// theirs (symbols, relocations) are let go once bound: only what runs is kept resident.
void preloadLibrary(const QString& path);

} // namespace platform
