#pragma once

namespace platform {

// Declares the process aware of each monitor's DPI (per-monitor, version 2), before any window
// exists, so that windows and their title bars are drawn at the monitor's own scale. Where the
// system has no such declaration (Linux, older Windows) it does nothing.
void enableDpiAwareness();

} // namespace platform
