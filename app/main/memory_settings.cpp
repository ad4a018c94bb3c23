#include "app/main/memory_settings.h"

#include "app/utils/image_cache.h"
#include "app/utils/locale_format.h"
#include "platform/freed_memory.h"

#include <QPixmapCache>

void applyMemorySettings()
{
    platform::keepLittleFreedMemory();
    ImageCache::instance().setLimits(kImageCacheMaximumCount, kImageCacheMaximumBytes);
    QPixmapCache::setCacheLimit(int(kImageCacheMaximumBytes / 1024));
    LocaleFormat::prepare(); // what ICU keeps for good, made before any session's memory
}
