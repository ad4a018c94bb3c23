#pragma once

#include <QHash>
#include <QPixmap>
#include <QString>

#include <list>
#include <optional>

// The process-wide cache of decoded pictures, bounded both by the number of pictures and by
// their memory; the least recently used go first when either bound is passed.
class ImageCache {
public:
    static constexpr int kDefaultMaximumCount = 1000;
    static constexpr qint64 kDefaultMaximumBytes = 100LL * 1024 * 1024;

    static ImageCache& instance();

    void setLimits(int maximumCount, qint64 maximumBytes);
    int maximumCount() const { return m_maximumCount; }
    qint64 maximumBytes() const { return m_maximumBytes; }

    std::optional<QPixmap> find(const QString& key);
    // A picture larger than the whole byte bound is not kept.
    void insert(const QString& key, const QPixmap& pixmap);
    void clear();

    int count() const { return int(m_entries.size()); }
    qint64 bytes() const { return m_bytes; }

    static qint64 sizeInBytes(const QPixmap& pixmap);

private:
    struct Entry {
        QString key;
        QPixmap pixmap;
        qint64 bytes;
    };
    void evict();

    int m_maximumCount = kDefaultMaximumCount;
    qint64 m_maximumBytes = kDefaultMaximumBytes;
    qint64 m_bytes = 0;
    std::list<Entry> m_entries; // most recently used first
    QHash<QString, std::list<Entry>::iterator> m_index;
};
