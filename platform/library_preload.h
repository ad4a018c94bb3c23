#pragma once

#include <QString>

namespace platform {

// Maps the shared library at path, and the libraries it needs, into the process for good, so
// that a later load of the same file finds it ready. Meant for a worker thread while the main
// thread creates the Qt application: it creates no Qt object and asks Qt nothing about threads,
// so the main thread stays Qt's main thread. The library's own initialisers run on the calling
// thread and must therefore touch no Qt object either. A failure is left for the real load to
// report. The library and the libraries it brings are bound at once.
void preloadLibrary(const QString& path);

// Lets go of the loader's tables (symbols, relocations) of what preloadLibrary brought, once the
// library is loaded and its entry found: read again from the file's cached pages where a later
// look-up needs them. Called on the main thread after the preloading thread has ended.
void releaseLoadTables();

} // namespace platform
