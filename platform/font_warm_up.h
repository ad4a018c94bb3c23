#pragma once

#include <memory>

namespace platform {

// Loads the system's font configuration on a worker thread while the program does other start-up
// work, so that the first text drawn does not wait for it. Where the system has no such
// configuration to load (Windows) it does nothing. The result only decides how soon fonts are
// ready; destroying the handle waits for the worker to end.
class FontWarmUp {
public:
    virtual ~FontWarmUp() = default;
};

std::unique_ptr<FontWarmUp> startFontWarmUp();

} // namespace platform
