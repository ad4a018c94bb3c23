#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

#include <optional>
#include <vector>

// Reading QR codes back the way a scanner would (zxing-cpp, and zbar), from pictures and from the column
// bit images (ESC * 33) of an ESC/POS stream.
namespace qr_decode {

// The text of the QR code in the picture (drawn over white), if one reads.
std::optional<QString> text(const QImage& picture);
// The same read from the picture exactly as a scanner sees it on the screen: no margin is
// added around it and a symbol drawn light on dark is not turned back, so a code without its
// own light quiet zone, or with light modules, does not read.
std::optional<QString> asSeen(const QImage& picture);
// The same read by zbar, the other reader gates and phones use.
std::optional<QString> zbarText(const QImage& picture);

// Every ESC * 33 bit image of the stream drawn back as black on white, one picture per run of
// consecutive bands.
std::vector<QImage> bitImages(const QByteArray& stream);

} // namespace qr_decode
