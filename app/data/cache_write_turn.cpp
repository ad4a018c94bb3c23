/*
 * A write remembers its cache's counter and the shop counter at its start, and is current while
 * both are unchanged.
 */
#include "app/data/cache_write_turn.h"

#include <map>
#include <utility>

namespace {

struct Turns {
    std::map<std::string, quint64> begun; // writes begun, per cache
    quint64 shopChanges = 0;
};

Turns& turns()
{
    static Turns all;
    return all;
}

} // namespace

// Beginning write 2 of a cache makes its write 1 stale for good.
CacheWriteTurn::CacheWriteTurn(std::string cache)
    : m_cache(std::move(cache))
    , m_write(++turns().begun[m_cache])
    , m_shop(turns().shopChanges)
{
}

bool CacheWriteTurn::isCurrent() const
{
    return turns().begun[m_cache] == m_write && turns().shopChanges == m_shop;
}

void CacheWriteTurn::cachesGoToAnotherShop()
{
    ++turns().shopChanges;
}
