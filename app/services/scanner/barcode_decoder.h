#pragma once

#include <QImage>
#include <QString>

#include <optional>

// Reads a code in a picture with zxing-cpp, in the formats the scanner pages read: QR Code,
// Codabar, Code 128, Code 39, Code 93, EAN-13, EAN-8, UPC-A and UPC-E. Safe on any thread.
namespace BarcodeDecoder {

// The text of the first code found in picture, if any.
std::optional<QString> decode(const QImage& picture);

} // namespace BarcodeDecoder
