#pragma once

#include <QString>

// The operating system the program runs on, as a merchant knows it ("Windows", "Linux",
// "macOS"): texts that name the system's printers or settings name the system truly.
QString platformName();

// The lower-case form the developer log uses ("windows", "linux", "macos").
QString platformLogName();
