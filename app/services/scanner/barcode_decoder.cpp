/*
 * Turns the picture into 8-bit grey, lets ZXing search it for the listed formats and copies the
 * text of each valid result into a ScannedCode.
 */
#include "app/services/scanner/barcode_decoder.h"

// Has to come before the ZXing include: it makes Result::text() return UTF-8 in a std::string,
// which fromStdString expects.
#define ZX_USE_UTF8 1
#include <ZXing/ReadBarcode.h>

namespace BarcodeDecoder {

QList<ScannedCode> decode(const QImage& picture)
{
    QList<ScannedCode> codes;
    if (picture.isNull())
        return codes;
    const QImage grey = picture.convertToFormat(QImage::Format_Grayscale8);
    ZXing::DecodeHints hints;
    hints.setFormats(ZXing::BarcodeFormat::QRCode | ZXing::BarcodeFormat::Codabar | ZXing::BarcodeFormat::Code128
                     | ZXing::BarcodeFormat::Code39 | ZXing::BarcodeFormat::Code93 | ZXing::BarcodeFormat::EAN13
                     | ZXing::BarcodeFormat::EAN8 | ZXing::BarcodeFormat::UPCA | ZXing::BarcodeFormat::UPCE);
    hints.setTryHarder(true);
    // ImageView only points at the pixels, so grey must outlive this call. The row stride is
    // passed because QImage pads rows to 4 bytes: 101 pixels take 104.
    const ZXing::Results results = ZXing::ReadBarcodes(
        ZXing::ImageView(grey.constBits(), grey.width(), grey.height(), ZXing::ImageFormat::Lum, int(grey.bytesPerLine())), hints);
    for (const ZXing::Result& result : results) {
        if (!result.isValid())
            continue;
        const QString text = QString::fromStdString(result.text());
        codes.append({text, text});
    }
    return codes;
}

} // namespace BarcodeDecoder
