#include "app/presentation/components/asset_image.h"

#include "app/utils/image_cache.h"

#include <QImageReader>

namespace {

QString resourcePath(const QString& assetPath)
{
    return QStringLiteral(":/") + assetPath;
}

QPixmap decode(const QString& assetPath, const QSize& size)
{
    const QString key = QStringLiteral("asset:%1@%2x%3").arg(assetPath).arg(size.width()).arg(size.height());
    if (const std::optional<QPixmap> cached = ImageCache::instance().find(key))
        return *cached;
    QImageReader reader(resourcePath(assetPath));
    if (size.isValid())
        reader.setScaledSize(size);
    const QImage image = reader.read();
    if (image.isNull())
        return {};
    const QPixmap pixmap = QPixmap::fromImage(image);
    ImageCache::instance().insert(key, pixmap);
    return pixmap;
}

} // namespace

QPixmap loadAssetImage(const QString& assetPath)
{
    return decode(assetPath, QSize());
}

QPixmap loadFirstAssetImage(const QStringList& assetPaths)
{
    for (const QString& path : assetPaths) {
        const QPixmap pixmap = loadAssetImage(path);
        if (!pixmap.isNull())
            return pixmap;
    }
    return {};
}

QPixmap loadAssetImageScaled(const QString& assetPath, const QSize& size)
{
    return decode(assetPath, size);
}
