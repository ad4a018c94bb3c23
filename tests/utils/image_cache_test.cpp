/*
 * Checks that a picture cache stays within two bounds, a count and a size in bytes, dropping the
 * least recently used entries first.
 */
#include "app/utils/image_cache.h"

#include <gtest/gtest.h>

namespace {

QPixmap picture(int side)
{
    QPixmap pixmap(side, side);
    pixmap.fill(Qt::red);
    return pixmap;
}

} // namespace

TEST(ImageCacheTest, TheLeastRecentlyUsedPicturesGoFirstWhenEitherBoundIsPassed)
{
    ImageCache cache;
    const qint64 one = ImageCache::sizeInBytes(picture(10));
    // The bytes leave room for 100 such pictures, so only the count of 3 can push one out.
    cache.setLimits(3, 100 * one);
    for (const char* key : {"a", "b", "c"})
        cache.insert(QString::fromLatin1(key), picture(10));
    ASSERT_TRUE(cache.find(QStringLiteral("a"))); // "a" is now the most recent
    cache.insert(QStringLiteral("d"), picture(10));
    EXPECT_EQ(cache.count(), 3);
    EXPECT_FALSE(cache.find(QStringLiteral("b"))) << "the count bound drops the least recently used";
    EXPECT_TRUE(cache.find(QStringLiteral("a")));

    // Now the bytes are the tight bound: three pictures are held, two fit, and lowering the limit
    // evicts at once.
    cache.setLimits(100, 2 * one);
    EXPECT_EQ(cache.count(), 2);
    EXPECT_LE(cache.bytes(), 2 * one);

    cache.insert(QStringLiteral("huge"), picture(100));
    EXPECT_FALSE(cache.find(QStringLiteral("huge"))) << "a picture larger than the whole bound is not kept";
    EXPECT_EQ(cache.count(), 2);

    cache.insert(QStringLiteral("a"), picture(10));
    EXPECT_EQ(cache.count(), 2) << "inserting a key again replaces it";
}
