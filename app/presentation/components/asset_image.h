#pragma once

#include <QFuture>
#include <QImage>
#include <QPixmap>
#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>

// Pictures shipped inside the application, named by their asset path
// ("assets/images/wallet.png"). Decoded once and kept in the image cache.

// The picture, or a null pixmap when there is no such asset or it cannot be decoded.
QPixmap loadAssetImage(const QString& assetPath);
// A picture decoded on a worker thread, so that the UI thread never waits for it: the first of
// assetPaths that decodes, at the smallest size that covers coverSize (device pixels) with its
// own proportions (its own size when coverSize is empty), then handed to finish (on the same
// worker thread) when one is given. A null image when none decodes. Not kept in the image
// cache: the screen keeps the one it shows.
QFuture<QImage> decodeAssetPicture(const QStringList& assetPaths, const QSize& coverSize,
                                   std::function<QImage(QImage)> finish = {});
