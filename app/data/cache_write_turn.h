#pragma once

#include <QtGlobal>

#include <string>

// A write of a local cache whose content is made in the background, where a large list takes
// longer than a small one begun after it. Of the writes of one cache on their way, the one begun
// last is the one to land; and none begun before the caches went to another shop lands after
// that. Made and asked on the UI thread.
class CacheWriteTurn {
public:
    // Begins a write of `cache`.
    explicit CacheWriteTurn(std::string cache);
    // Whether this write is still the one to land: no later write of its cache has begun and the
    // caches have not gone to another shop since it began.
    bool isCurrent() const;
    // The caches are being emptied for another shop's sign-in.
    static void cachesGoToAnotherShop();

private:
    std::string m_cache;
    quint64 m_write = 0;
    quint64 m_shop = 0;
};
