#pragma once

#include <QPixmap>
#include <QSize>
#include <QString>
#include <QStringList>

// Pictures shipped inside the application, named by their asset path
// ("assets/images/wallet.png"). Decoded once and kept in the image cache.

// The picture, or a null pixmap when there is no such asset or it cannot be decoded.
QPixmap loadAssetImage(const QString& assetPath);
// The first of assetPaths that loads (a missing picture falls back to the next one).
QPixmap loadFirstAssetImage(const QStringList& assetPaths);
// The picture at (about) size: decoders that can (JPEG) decode straight at that size.
QPixmap loadAssetImageScaled(const QString& assetPath, const QSize& size);
