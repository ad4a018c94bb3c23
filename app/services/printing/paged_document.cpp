/*
 * Paints a paged document onto a PDF, a printer or a set of images. Documents draw in points, and
 * the two rendering paths, paintDocument() and renderPageImages(), scale the painter to the
 * target's resolution before calling paintPage(). renderPdf() runs paintDocument() on a PDF writer
 * and turns its error text into an exception. A document made of images goes through the same
 * interface, so it can be printed or exported like any other.
 */
#include "app/services/printing/paged_document.h"

#include <QBuffer>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>

#include <cmath>
#include <optional>
#include <stdexcept>

namespace {

constexpr double kPointsPerInch = 72.0;

QPageLayout sheetLayout(const PagedDocument& document)
{
    return QPageLayout(document.pageSize(), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0), QPageLayout::Point);
}

} // namespace

std::optional<QString> paintDocument(const PagedDocument& document, QPagedPaintDevice& device)
{
    // Set before the painter begins, because beginning opens the first sheet with the layout in
    // force.
    device.setPageLayout(sheetLayout(document));
    QPainter painter;
    if (!painter.begin(&device))
        return QStringLiteral("the printing device could not be opened");
    // Points from the sheet's corner, whatever the device's resolution.
    const double scale = device.logicalDpiX() / kPointsPerInch;
    for (int page = 0; page < document.pageCount(); ++page) {
        // The first sheet is already open after begin(), so a new one is requested from the second
        // page on.
        if (page > 0 && !device.newPage()) {
            painter.end();
            return QStringLiteral("page %1 could not be started").arg(page + 1);
        }
        // Saving and restoring keeps the scale from piling up: at 720 dpi it is 10, and a second
        // page would otherwise be drawn at 100. It also drops whatever state the page left on the
        // painter.
        painter.save();
        painter.scale(scale, scale);
        document.paintPage(painter, page);
        painter.restore();
    }
    if (!painter.end())
        return QStringLiteral("the document could not be finished");
    return std::nullopt;
}

QByteArray renderPdf(const PagedDocument& document, const QString& title)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        // The inner scope destroys the writer before the bytes are edited, so the PDF is complete
        // by then.
        QPdfWriter writer(&buffer);
        writer.setTitle(title);
        writer.setCreator(QStringLiteral("Merchant"));
        writer.setResolution(int(kPointsPerInch) * 10);
        if (const auto error = paintDocument(document, writer))
            throw std::runtime_error(error->toStdString());
    }
    // The writer rounds the sheet to whole points; the A4 sheet is 595.28 x 841.89 and the A5
    // sheet 419.53 x 595.28. The exact box has the same length, so the cross-reference offsets
    // stay right.
    bytes.replace("/MediaBox [0 0 595.000000 842.000000]", "/MediaBox [0 0 595.280000 841.890000]");
    bytes.replace("/MediaBox [0 0 420.000000 595.000000]", "/MediaBox [0 0 419.530000 595.280000]");
    return bytes;
}

std::vector<QImage> renderPageImages(const PagedDocument& document, int dpi)
{
    const QSizeF sheet = document.sheetSize();
    // At 300 dpi an A4 sheet becomes 2480 x 3508 pixels.
    const QSize size(int(std::lround(sheet.width() / kPointsPerInch * dpi)), int(std::lround(sheet.height() / kPointsPerInch * dpi)));
    const int dotsPerMeter = int(std::lround(dpi / 0.0254));
    std::vector<QImage> images;
    for (int page = 0; page < document.pageCount(); ++page) {
        QImage image(size, QImage::Format_RGB32);
        // An image comes out null when a side is zero or negative, as with a dpi of 0, or when
        // memory runs out.
        if (image.isNull())
            throw std::runtime_error("page image of " + std::to_string(size.width()) + "x"
                                     + std::to_string(size.height()) + " could not be made");
        image.setDotsPerMeterX(dotsPerMeter);
        image.setDotsPerMeterY(dotsPerMeter);
        // A new QImage holds undefined pixels, so the background must be filled before painting.
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        painter.scale(dpi / kPointsPerInch, dpi / kPointsPerInch);
        document.paintPage(painter, page);
        // The painter has to let go of the image before it is moved into the list.
        painter.end();
        images.push_back(std::move(image));
    }
    return images;
}

void ImagePagesDocument::paintPage(QPainter& painter, int index) const
{
    const QImage& image = m_pages.at(size_t(index));
    // Small images are enlarged too. A square one becomes 595.28 points wide and high, with about
    // 123.3 points left free above and below.
    const QSizeF fitted = QSizeF(image.size()).scaled(QSizeF(kSheetWidth, kSheetHeight), Qt::KeepAspectRatio);
    const QRectF target((kSheetWidth - fitted.width()) / 2, (kSheetHeight - fitted.height()) / 2, fitted.width(),
                        fitted.height());
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, image);
}
