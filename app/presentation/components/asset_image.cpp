/*
 * Reads pictures from the Qt resources in two ways. loadAssetImage decodes on the calling thread
 * and shares the pixmap through the image cache, while decodeAssetPicture queues the work on a
 * pool and delivers a QImage through a future.
 */
#include "app/presentation/components/asset_image.h"

#include "app/utils/image_cache.h"
#include "app/utils/work_pool.h"

#include <QImageReader>
#include <QPromise>
#include <QThreadPool>

#include <cmath>
#include <memory>

namespace {

QString resourcePath(const QString& assetPath)
{
    return QStringLiteral(":/") + assetPath;
}

QPixmap decode(const QString& assetPath)
{
    const QString key = QStringLiteral("asset:") + assetPath;
    if (const std::optional<QPixmap> cached = ImageCache::instance().find(key))
        return *cached;
    QImageReader reader(resourcePath(assetPath));
    const QImage image = reader.read();
    // A failure is not cached, so the next call tries to decode again.
    if (image.isNull())
        return {};
    const QPixmap pixmap = QPixmap::fromImage(image);
    ImageCache::instance().insert(key, pixmap);
    return pixmap;
}

} // namespace

QPixmap loadAssetImage(const QString& assetPath)
{
    return decode(assetPath);
}

QFuture<QImage> decodeAssetPicture(const QStringList& assetPaths, const QSize& coverSize,
                                   std::function<QImage(QImage)> finish)
{
    // QPromise cannot be copied; the shared pointer lets the queued lambda hold it and still be
    // copyable.
    auto promise = std::make_shared<QPromise<QImage>>();
    QFuture<QImage> future = promise->future();
    promise->start();
    workPool().start([promise, assetPaths, coverSize, finish = std::move(finish)] {
        QImage image;
        for (const QString& assetPath : assetPaths) {
            QImageReader reader(resourcePath(assetPath));
            const QSize full = reader.size();
            if (full.isValid() && coverSize.isValid()) {
                // The larger ratio makes both sides cover: 1000 × 800 for a cover of 400 × 400
                // gives max(0.4, 0.5) = 0.5, so it is decoded at 500 × 400.
                const qreal scale = std::max(qreal(coverSize.width()) / full.width(), qreal(coverSize.height()) / full.height());
                // Decoders shrink cheaply by halves; between a half and the full size the
                // finishing step scales the picture while it draws it, for far less work.
                if (scale <= 0.5 || !finish)
                    reader.setScaledSize(QSize(int(std::ceil(full.width() * scale)), int(std::ceil(full.height() * scale))));
            }
            image = reader.read();
            if (!image.isNull())
                break;
        }
        if (!image.isNull() && finish)
            image = finish(std::move(image));
        // A null image is added too, so the future holds a result even when no path decoded.
        promise->addResult(image);
        promise->finish();
    });
    return future;
}
