/*
 * Paints a button tile by hand in one pass, back to front: shadow, gradient body, hover or press
 * veil, then the symbol and the title as one centred block. Every paint works the geometry out
 * again from the widget's rectangle, font and text, so no layout is stored that could go stale.
 * The symbols are drawn by a static routine that restores the painter it is given, so it also
 * serves callers that have no tile.
 */
#include "app/presentation/screens/catalogue/management_tile.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace {

constexpr qreal kRadius = 20;
constexpr int kIconSize = 42;
constexpr int kIconGap = 12;
constexpr int kShadowOffset = 6;
constexpr int kShadowBlur = 12;

} // namespace

ManagementTile::ManagementTile(const QString& objectName, ManagementIcon icon, const QColor& color, QWidget* parent)
    : QAbstractButton(parent)
    , m_icon(icon)
    , m_color(color)
{
    setObjectName(objectName);
    setCursor(Qt::PointingHandCursor);
    QFont titleFont = font();
    titleFont.setPixelSize(16);
    titleFont.setWeight(QFont::DemiBold);
    setFont(titleFont);
}

void ManagementTile::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The insets are 6 px left and right, 3 at the top (6 - 3) and 9 at the bottom (6 + 3): the
    // body sits 3 px above the middle so that the lowered shadow gets more room below.
    const QRectF tile = QRectF(rect()).adjusted(kShadowBlur / 2.0, kShadowBlur / 2.0 - kShadowOffset / 2.0,
                                                -kShadowBlur / 2.0, -kShadowBlur / 2.0 - kShadowOffset / 2.0);
    // The soft shadow: a few widening, fading outlines below the tile.
    QColor shadow = m_color;
    // The widest outline comes first and the smaller ones are painted over it, so their opacity
    // adds up towards the tile. Step 6 has an alpha of about 0.01, step 1 about 0.058.
    for (int step = kShadowBlur / 2; step > 0; --step) {
        shadow.setAlphaF(0.35 / (kShadowBlur / 2.0) * (1.0 - qreal(step - 1) / (kShadowBlur / 2.0)));
        p.setPen(Qt::NoPen);
        p.setBrush(shadow);
        p.drawRoundedRect(tile.translated(0, kShadowOffset).adjusted(-step, -step, step, step), kRadius + step, kRadius + step);
    }
    QLinearGradient fill(tile.topLeft(), tile.bottomRight());
    QColor faded = m_color;
    faded.setAlphaF(0.75);
    fill.setColorAt(0, m_color);
    fill.setColorAt(1, faded);
    // The pen is still NoPen from the shadow loop, so neither the body nor the veil below gets an
    // outline.
    p.setBrush(fill);
    p.drawRoundedRect(tile, kRadius, kRadius);
    // A press wins over hovering: the white veil has an alpha of 50 when down and 22 when the
    // mouse is only over the tile.
    if (isDown() || underMouse()) {
        p.setBrush(QColor(255, 255, 255, isDown() ? 50 : 22));
        p.drawRoundedRect(tile, kRadius, kRadius);
    }

    const QFontMetrics metrics(font());
    const QRectF textBox = tile.adjusted(8, 0, -8, 0);
    // Measured with the width and word wrap used for drawing below, so a title that wraps counts
    // with all its lines.
    const int textHeight = metrics.boundingRect(textBox.toRect(), Qt::AlignCenter | Qt::TextWordWrap, text()).height();
    // Centres symbol, gap and title together: a title 20 px high makes a block of 42 + 12 + 20 =
    // 74, which starts 37 px above the centre.
    const qreal top = tile.center().y() - (kIconSize + kIconGap + textHeight) / 2.0;
    paintSymbol(p, m_icon, QRectF(tile.center().x() - kIconSize / 2.0, top, kIconSize, kIconSize));
    p.setPen(Qt::white);
    p.setFont(font());
    p.drawText(QRectF(textBox.left(), top + kIconSize + kIconGap, textBox.width(), textHeight + 2),
               Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, text());
}

// The scale comes from the box's width alone, so the box should be square; the tile's 42 px give
// 1.75 px per grid unit. The save and restore keep pen, brush and the ruler's rotation from
// leaking into the caller's painting.
void ManagementTile::paintSymbol(QPainter& p, ManagementIcon symbol, const QRectF& box, const QColor& color)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const qreal u = box.width() / 24.0; // drawn on a 24-unit grid
    const auto at = [&](qreal x, qreal y) { return QPointF(box.left() + x * u, box.top() + y * u); };
    const auto rectAt = [&](qreal x, qreal y, qreal w, qreal h) { return QRectF(at(x, y), QSizeF(w * u, h * u)); };
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    switch (symbol) {
    case ManagementIcon::people: {
        p.drawEllipse(rectAt(5, 4, 6, 6));
        p.drawEllipse(rectAt(13.5, 5, 5, 5));
        // Both bodies go into one path, whose default odd-even fill leaves their overlap
        // unpainted; that gap separates the two figures.
        QPainterPath bodies;
        bodies.addRoundedRect(rectAt(2, 12, 12, 8), 4 * u, 4 * u);
        bodies.addRoundedRect(rectAt(13, 12, 9, 7), 3.5 * u, 3.5 * u);
        p.drawPath(bodies);
        break;
    }
    case ManagementIcon::storageBox:
        p.drawRoundedRect(rectAt(2, 3, 20, 5), 1 * u, 1 * u);
        p.drawRoundedRect(rectAt(3.5, 9, 17, 12), 1 * u, 1 * u);
        p.setBrush(QColor(0, 0, 0, 70));
        p.drawRoundedRect(rectAt(9, 11, 6, 2), 1 * u, 1 * u);
        break;
    case ManagementIcon::disc: {
        // The odd-even fill turns the inner ellipse into a hole, so the background shows through
        // it.
        QPainterPath disc;
        disc.addEllipse(rectAt(2, 2, 20, 20));
        disc.addEllipse(rectAt(9, 9, 6, 6));
        p.drawPath(disc);
        break;
    }
    case ManagementIcon::spa: {
        // Each leaf is a closed outline of two curves that return to its starting point. Where the
        // side leaves cross the middle one, the odd-even fill leaves slivers open.
        QPainterPath leaves;
        leaves.moveTo(at(12, 3));
        leaves.cubicTo(at(17, 8), at(17, 15), at(12, 20));
        leaves.cubicTo(at(7, 15), at(7, 8), at(12, 3));
        leaves.moveTo(at(2, 9));
        leaves.cubicTo(at(8, 9), at(11, 14), at(11.5, 20.5));
        leaves.cubicTo(at(5, 20), at(2, 15), at(2, 9));
        leaves.moveTo(at(22, 9));
        leaves.cubicTo(at(16, 9), at(13, 14), at(12.5, 20.5));
        leaves.cubicTo(at(19, 20), at(22, 15), at(22, 9));
        p.drawPath(leaves);
        break;
    }
    case ManagementIcon::categories: {
        QPainterPath triangle;
        triangle.moveTo(at(12, 2));
        triangle.lineTo(at(17.5, 11));
        triangle.lineTo(at(6.5, 11));
        triangle.closeSubpath();
        p.drawPath(triangle);
        p.drawEllipse(rectAt(13, 13, 9, 9));
        p.drawRect(rectAt(3, 13.5, 8, 8));
        break;
    }
    case ManagementIcon::ruler: {
        // The origin moves to the centre before the turn, so the ruler rotates about its own
        // middle; body is therefore given relative to (0, 0).
        p.translate(box.center());
        p.rotate(-45);
        const QRectF body(-11 * u, -4 * u, 22 * u, 8 * u);
        p.drawRoundedRect(body, 1 * u, 1 * u);
        p.setPen(QPen(QColor(0, 0, 0, 90), 1.2 * u));
        for (int mark = 0; mark < 6; ++mark) {
            // The marks run from 3 to 3 + 5 * 3.3 = 19.5 units along the 22-unit body, long ones
            // (4) alternating with short ones (2.5).
            const qreal x = body.left() + (3 + mark * 3.3) * u;
            p.drawLine(QPointF(x, body.top()), QPointF(x, body.top() + (mark % 2 ? 2.5 : 4) * u));
        }
        break;
    }
    }
    p.restore();
}
