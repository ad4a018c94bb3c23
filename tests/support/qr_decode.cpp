/*
 * Decodes QR codes with two independent readers and rebuilds pictures from printer bytes. text()
 * and zbarText() first lay the picture on a white margin, while asSeen() takes it untouched;
 * text() is asSeen() after that step. A test of a printed code passes the stream to bitImages()
 * and then hands a resulting picture to one of the readers.
 */
#include "support/qr_decode.h"

// zbar before ZXing: ZXing defines macros (UnsupportedError...) that zbar's C++ headers use as names.
#include <zbar.h>

// Must stand before the ZXing include: it makes Result::text() a UTF-8 std::string, which
// fromStdString() expects.
#define ZX_USE_UTF8 1
#include <ZXing/ReadBarcode.h>

#include <QPainter>

namespace qr_decode {

namespace {

// The picture over white with a white margin around it (a scanner needs the quiet zone), in
// grey levels.
QImage greyWithQuietZone(const QImage& picture)
{
    // 20 pixels on each side: a 100 x 100 picture gives a 140 x 140 canvas.
    QImage canvas(picture.width() + 40, picture.height() + 40, QImage::Format_RGB32);
    canvas.fill(Qt::white);
    {
        // The inner scope ends the painter before the canvas is converted.
        QPainter painter(&canvas);
        painter.drawImage(20, 20, picture);
    }
    return canvas.convertToFormat(QImage::Format_Grayscale8);
}

} // namespace

std::optional<QString> zbarText(const QImage& picture)
{
    const QImage grey = greyWithQuietZone(picture);
    // zbar reads a packed 8-bit grey buffer.
    QByteArray packed;
    // QImage pads each row to a multiple of 4 bytes: a width of 141 is stored as 144. Copying row
    // by row leaves the 3 extra bytes out, which would otherwise slant the picture.
    packed.reserve(grey.width() * grey.height());
    for (int y = 0; y < grey.height(); ++y)
        packed.append(reinterpret_cast<const char*>(grey.constScanLine(y)), grey.width());
    zbar::ImageScanner scanner;
    // All symbologies are switched off first, then QR alone is switched on; the order matters.
    scanner.set_config(zbar::ZBAR_NONE, zbar::ZBAR_CFG_ENABLE, 0);
    scanner.set_config(zbar::ZBAR_QRCODE, zbar::ZBAR_CFG_ENABLE, 1);
    // The image refers to the packed buffer without copying it, so the buffer has to outlive the
    // scan.
    zbar::Image image(unsigned(grey.width()), unsigned(grey.height()), "Y800", packed.constData(), unsigned(packed.size()));
    if (scanner.scan(image) <= 0)
        return std::nullopt;
    for (zbar::Image::SymbolIterator symbol = image.symbol_begin(); symbol != image.symbol_end(); ++symbol)
        if (symbol->get_type() == zbar::ZBAR_QRCODE)
            return QString::fromStdString(symbol->get_data());
    return std::nullopt;
}

std::optional<QString> text(const QImage& picture)
{
    return asSeen(greyWithQuietZone(picture));
}

std::optional<QString> asSeen(const QImage& picture)
{
    // No packing is needed here, as ZXing is told the real row length through bytesPerLine().
    const QImage grey = picture.convertToFormat(QImage::Format_Grayscale8);
    ZXing::DecodeHints hints;
    hints.setFormats(ZXing::BarcodeFormat::QRCode);
    hints.setTryHarder(true);
    const ZXing::Result result = ZXing::ReadBarcode(
        ZXing::ImageView(grey.constBits(), grey.width(), grey.height(), ZXing::ImageFormat::Lum, int(grey.bytesPerLine())),
        hints);
    if (!result.isValid())
        return std::nullopt;
    return QString::fromStdString(result.text());
}

std::vector<QImage> bitImages(const QByteArray& stream)
{
    std::vector<QImage> pictures;
    std::vector<std::vector<QByteArray>> runs; // per picture: the bands' column bytes
    qsizetype at = 0;
    bool inRun = false;
    while (at + 5 <= stream.size()) {
        if (stream[at] == 0x1B && stream[at + 1] == '*' && uchar(stream[at + 2]) == 33) {
            // The width is two bytes, low one first: 44 and 1 give 44 + 256 = 300 columns. At 3
            // bytes a column the band holds 900 bytes, and the next one is looked for 906 bytes
            // further on.
            const int width = uchar(stream[at + 3]) + 256 * uchar(stream[at + 4]);
            if (!inRun)
                runs.emplace_back();
            runs.back().push_back(stream.mid(at + 5, width * 3));
            at += 5 + width * 3 + 1; // the band and its line feed
            inRun = true;
            continue;
        }
        // A byte outside a band closes the run, so the next band starts a new picture.
        inRun = false;
        ++at;
    }
    for (const std::vector<QByteArray>& bands : runs) {
        // The first band sets the width for the whole picture, so the bands of one run must be
        // equally wide.
        const int width = int(bands.front().size() / 3);
        QImage picture(width, int(bands.size()) * 24, QImage::Format_RGB32);
        picture.fill(Qt::white);
        for (size_t band = 0; band < bands.size(); ++band) {
            for (int x = 0; x < width; ++x) {
                for (int dot = 0; dot < 24; ++dot) {
                    // Each column is 24 dots from top to bottom, highest bit first. Dot 10 is in
                    // the column's second byte (10 / 8 = 1) under mask 0x80 >> 2 = 0x20; in band 1
                    // it lands on row 34.
                    const uchar byte = uchar(bands[band][x * 3 + dot / 8]);
                    if (byte & (0x80 >> (dot % 8)))
                        picture.setPixel(x, int(band) * 24 + dot, qRgb(0, 0, 0));
                }
            }
        }
        pictures.push_back(picture);
    }
    return pictures;
}

} // namespace qr_decode
