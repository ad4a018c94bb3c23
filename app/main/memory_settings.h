#pragma once

#include <QtGlobal>

// Pictures are kept at the size of their tile: 160 are five screenfuls of the selling grid at
// 1920 x 1080, enough to scroll back without loading them again.
inline constexpr int kImageCacheMaximumCount = 160;
inline constexpr qint64 kImageCacheMaximumBytes = 25165824; // 24 MiB

// The process's memory bounds, set once as the application starts, before its worker threads
// run: the allocator keeps little of what is freed, and the decoded pictures and Qt's own
// pixmap cache are bounded.
void applyMemorySettings();
