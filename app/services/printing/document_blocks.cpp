/*
 * Measures and paints wrapped text and lays blocks out over sheets. A caller builds blocks from
 * heights found with textHeight, lets flow give each kept block a sheet and a top, then calls
 * paintPage once for each sheet. Measuring needs no painter, so the layout is settled before
 * painting begins.
 */
#include "app/services/printing/document_blocks.h"

#include "app/services/printing/receipt_fonts.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>

namespace document_blocks {

namespace {

// Measures at 72 dots per inch, so that one unit is one point.
const QPaintDevice* measuringDevice()
{
    // 72 dots per inch / 0.0254 m = 2834.6, rounded to 2835 dots per metre.
    static QImage device = [] {
        QImage image(1, 1, QImage::Format_RGB32);
        image.setDotsPerMeterX(2835);
        image.setDotsPerMeterY(2835);
        return image;
    }();
    return &device;
}

} // namespace

double textHeight(const QString& text, const TextStyle& style, double width)
{
    const QFontMetricsF metrics(ReceiptFonts::measuringFont(style.size, style.bold), measuringDevice());
    if (text.isEmpty())
        return metrics.height();
    // The box is 1e6 high, so only the width limits the text.
    return metrics.boundingRect(QRectF(0, 0, width, 1e6), Qt::TextWordWrap, text).height();
}

double textWidth(const QString& text, const TextStyle& style)
{
    const QFontMetricsF metrics(ReceiptFonts::measuringFont(style.size, style.bold), measuringDevice());
    return metrics.horizontalAdvance(text);
}

void drawText(QPainter& painter, const QRectF& box, int flags, const QString& text, const TextStyle& style)
{
    painter.setFont(ReceiptFonts::paintingFont(style.size, style.bold, painter));
    painter.setPen(style.color);
    painter.drawText(box, flags | Qt::TextWordWrap, text);
}

Block space(double height)
{
    return {height, {}};
}

Pages flow(std::vector<Block> blocks, double top, double bottom)
{
    Pages pages(1);
    double y = top;
    for (Block& block : blocks) {
        // With bottom 800, a block of 30 at y 780 would end at 810 and moves on. A block taller
        // than a whole sheet still goes on an empty one.
        if (y + block.height > bottom && !pages.back().empty()) {
            pages.emplace_back();
            y = top;
        }
        // Tested after the page break, so a space that caused the break is dropped too.
        if (!block.paint && pages.back().empty())
            continue;
        const double height = block.height;
        pages.back().emplace_back(y, std::move(block));
        y += height;
    }
    return pages;
}

void paintPage(const Pages& pages, QPainter& painter, int index)
{
    painter.setRenderHint(QPainter::Antialiasing);
    for (const auto& [top, block] : pages.at(size_t(index))) {
        if (block.paint)
            block.paint(painter, top);
    }
}

} // namespace document_blocks
