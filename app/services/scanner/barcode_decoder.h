#pragma once

#include <QImage>
#include <QList>
#include <QString>

// One code read in a picture: its raw text and the text to show for it (the same for the
// formats read here; empty when the code holds no text).
struct ScannedCode {
    QString rawValue;
    QString displayValue;
    bool operator==(const ScannedCode&) const = default;
};

// Reads codes in a picture with zxing-cpp, in the formats the scanner pages read: QR Code,
// Codabar, Code 128, Code 39, Code 93, EAN-13, EAN-8, UPC-A and UPC-E. Safe on any thread.
namespace BarcodeDecoder {

// Every code found in picture, the first one first; none for a null picture.
QList<ScannedCode> decode(const QImage& picture);

} // namespace BarcodeDecoder
