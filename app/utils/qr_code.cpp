/*
 * Encodes a text as a QR symbol and paints it in a chosen style while keeping it readable by
 * scanners. encode() stores one dark or light flag per module; paint() corrects the colours, fits
 * the symbol and its quiet zone in the box, then draws the ordinary modules and the three eyes
 * separately. image() runs the same painting on a transparent square picture.
 */
#include "app/utils/qr_code.h"

#include <QPainter>
#include <QPainterPath>

#include <qrencode.h>

#include <algorithm>
#include <memory>

namespace {

constexpr int kFinder = 7;

// The colour seen once drawn over `under`, and its luma (ITU-R BT.601), 0 to 255.
double seenLuma(const QColor& colour, const QColor& under)
{
    const double alpha = colour.alphaF();
    // Ordinary alpha blending: black at 40 % over white gives 0.6 × 255 = 153, which darkModules()
    // finds too light and replaces with opaque black.
    const auto channel = [alpha](int over, int below) { return alpha * over + (1 - alpha) * below; };
    return 0.299 * channel(colour.red(), under.red()) + 0.587 * channel(colour.green(), under.green())
           + 0.114 * channel(colour.blue(), under.blue());
}

// The brand orange (luma 125) still reads as dark; a theme's light text colour does not.
QColor darkModules(const QColor& wanted, const QColor& paper)
{
    return seenLuma(wanted, paper) < 128 ? wanted : QColor(Qt::black);
}

QColor lightPaper(const QColor& wanted)
{
    // Paper with any transparency becomes white, since what lies under it is unknown here. With
    // paper at 200 or more and modules under 128, the two stay at least 72 apart.
    return wanted.alpha() == 255 && seenLuma(wanted, Qt::white) >= 200 ? wanted : QColor(Qt::white);
}

} // namespace

std::optional<QrCode> QrCode::encode(const QString& text)
{
    if (text.isEmpty())
        return std::nullopt;
    const QByteArray utf8 = text.toUtf8();
    // Version 0 lets the library choose the smallest symbol that holds the bytes, at the lowest
    // error correction level. The holder frees the symbol on every way out.
    const std::unique_ptr<QRcode, decltype(&QRcode_free)> symbol(
        QRcode_encodeData(int(utf8.size()), reinterpret_cast<const unsigned char*>(utf8.constData()), 0, QR_ECLEVEL_L),
        &QRcode_free);
    // The library gives null when it cannot encode, for instance when the text is too long for the
    // largest symbol.
    if (!symbol)
        return std::nullopt;
    QrCode code;
    code.m_size = symbol->width;
    code.m_modules.resize(size_t(code.m_size * code.m_size));
    // The lowest bit of each byte is the module's colour; the other bits describe its role in the
    // symbol and are dropped.
    for (int i = 0; i < code.m_size * code.m_size; ++i)
        code.m_modules[size_t(i)] = (symbol->data[i] & 1) != 0;
    return code;
}

// The bottom right corner has no eye, so its modules are painted like the rest. In a symbol of 21
// modules, the right-hand eye starts at x = 14.
bool QrCode::isFinder(int x, int y) const
{
    const bool left = x < kFinder;
    const bool top = y < kFinder;
    const bool right = x >= m_size - kFinder;
    const bool bottom = y >= m_size - kFinder;
    return (left && top) || (right && top) || (left && bottom);
}

void QrCode::paint(QPainter& painter, const QRectF& box, const QrStyle& style) const
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor paper = lightPaper(style.background);
    const double side = std::min(box.width(), box.height());
    double module = (side - 2 * style.padding) / m_size;
    // The style's padding is kept only if it covers the quiet zone; otherwise the modules shrink
    // until the zone fits in the box. Written as a negation, the test also sends a NaN padding to
    // this second case.
    if (!(style.padding >= kQuietModules * module))
        module = side / (m_size + 2 * kQuietModules);
    const double symbol = module * m_size;
    const QPointF origin(box.center().x() - symbol / 2, box.center().y() - symbol / 2);
    const double margin = std::min((side - symbol) / 2, std::max(style.padding, kQuietModules * module));
    painter.fillRect(QRectF(origin.x() - margin, origin.y() - margin, symbol + 2 * margin, symbol + 2 * margin), paper);
    // An outline would spread each module beyond its cell.
    painter.setPen(Qt::NoPen);

    painter.setBrush(darkModules(style.dotColor, paper));
    for (int y = 0; y < m_size; ++y) {
        for (int x = 0; x < m_size; ++x) {
            if (!isDark(x, y) || isFinder(x, y))
                continue;
            const QRectF cell(origin.x() + x * module, origin.y() + y * module, module, module);
            if (style.roundDots)
                painter.drawEllipse(cell);
            else
                painter.drawRect(cell);
        }
    }

    // Each eye: a ring one module thick around a free ring, around a 3 × 3 disc.
    painter.setBrush(darkModules(style.eyeColor, paper));
    const QPoint corners[] = {{0, 0}, {m_size - kFinder, 0}, {0, m_size - kFinder}};
    for (const QPoint corner : corners) {
        const QRectF outer(origin.x() + corner.x() * module, origin.y() + corner.y() * module, kFinder * module,
                           kFinder * module);
        // The three squares are 7, 5 and 3 modules wide, each one module further in on every side.
        const QRectF hole = outer.adjusted(module, module, -module, -module);
        const QRectF inner = outer.adjusted(2 * module, 2 * module, -2 * module, -2 * module);
        QPainterPath ring;
        // With the odd-even rule, the area inside both shapes is left unpainted, so the paper
        // shows through the ring.
        ring.setFillRule(Qt::OddEvenFill);
        if (style.roundEyes) {
            ring.addEllipse(outer);
            ring.addEllipse(hole);
            painter.drawPath(ring);
            painter.drawEllipse(inner);
        } else {
            ring.addRect(outer);
            ring.addRect(hole);
            painter.drawPath(ring);
            painter.drawRect(inner);
        }
    }
    painter.restore();
}

QImage QrCode::image(int pixels, const QrStyle& style) const
{
    QImage picture(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined pixels, so it is cleared before painting.
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    paint(painter, QRectF(0, 0, pixels, pixels), style);
    return picture;
}
