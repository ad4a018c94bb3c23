/*
 * Sets up the allocator, then gives one byte bound to two separate caches.
 */
#include "app/main/memory_settings.h"

#include "app/utils/image_cache.h"
#include "platform/freed_memory.h"

#include <QPixmapCache>

void applyMemorySettings()
{
    platform::keepLittleFreedMemory();
    ImageCache::instance().setLimits(kImageCacheMaximumCount, kImageCacheMaximumBytes);
    // QPixmapCache counts in kilobytes: 6291456 / 1024 = 6144.
    QPixmapCache::setCacheLimit(int(kImageCacheMaximumBytes / 1024));
}
