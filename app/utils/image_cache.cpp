/*
 * Keeps pixmaps in a list ordered by last use, with a hash from key to list position. The list,
 * the hash and the byte total must change together. There is no lock, so calls must not overlap
 * between threads.
 */
#include "app/utils/image_cache.h"

ImageCache& ImageCache::instance()
{
    static ImageCache cache;
    return cache;
}

void ImageCache::setLimits(int maximumCount, qint64 maximumBytes)
{
    m_maximumCount = maximumCount;
    m_maximumBytes = maximumBytes;
    evict();
}

std::optional<QPixmap> ImageCache::find(const QString& key)
{
    const auto found = m_index.constFind(key);
    if (found == m_index.constEnd())
        return std::nullopt;
    // splice relinks the node without copying it, so the iterator held in the index stays valid.
    m_entries.splice(m_entries.begin(), m_entries, found.value());
    return m_entries.front().pixmap;
}

void ImageCache::insert(const QString& key, const QPixmap& pixmap)
{
    // The old entry goes first, so a replacement too large to keep does not leave the outdated
    // picture behind.
    if (const auto found = m_index.constFind(key); found != m_index.constEnd()) {
        m_bytes -= found.value()->bytes;
        m_entries.erase(found.value());
        m_index.remove(key);
    }
    const qint64 bytes = sizeInBytes(pixmap);
    if (bytes > m_maximumBytes)
        return;
    m_entries.push_front({key, pixmap, bytes});
    m_index.insert(key, m_entries.begin());
    m_bytes += bytes;
    evict();
}

void ImageCache::clear()
{
    m_entries.clear();
    m_index.clear();
    m_bytes = 0;
}

qint64 ImageCache::sizeInBytes(const QPixmap& pixmap)
{
    return qint64(pixmap.width()) * pixmap.height() * qMax(pixmap.depth(), 8) / 8;
}

void ImageCache::evict()
{
    while (!m_entries.empty() && (int(m_entries.size()) > m_maximumCount || m_bytes > m_maximumBytes)) {
        m_bytes -= m_entries.back().bytes;
        // The key is read from the node, so this comes before pop_back.
        m_index.remove(m_entries.back().key);
        m_entries.pop_back();
    }
}
