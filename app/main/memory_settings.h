#pragma once

#include <QtGlobal>

// Pictures are kept at the size of their tile: 64 are nearly three screenfuls of the selling grid
// at 1920 x 1080 (about 75 kB each), enough to scroll back a screenful without loading them
// again; at twice the pixel density the byte bound keeps about a screenful.
inline constexpr int kImageCacheMaximumCount = 64;
inline constexpr qint64 kImageCacheMaximumBytes = 6 * 1024 * 1024;

// The process's memory bounds, set once as the application starts, before its worker threads
// run: the allocator keeps little of what is freed, and the decoded pictures and Qt's own
// pixmap cache are bounded. (What ICU keeps for the process's life is made once the first frame is
// on screen: LocaleFormat::prepare.)
void applyMemorySettings();
