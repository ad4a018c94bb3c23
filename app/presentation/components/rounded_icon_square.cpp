/*
 * Paints a small rounded square that holds a tinted icon or, failing that, a short text. The
 * options are fixed at construction and read again on each paint, and with neither icon nor text
 * the square stays blank.
 */
#include "app/presentation/components/rounded_icon_square.h"

#include "app/presentation/components/tinted_pixmap.h"

#include <QPainter>
#include <QPainterPath>

RoundedIconSquare::RoundedIconSquare(Options options, QWidget* parent)
    : QWidget(parent)
    , m_options(std::move(options))
{
    setObjectName(QStringLiteral("roundedIconSquare"));
    setFixedSize(kSide, kSide);
}

void RoundedIconSquare::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath square;
    square.addRoundedRect(QRectF(rect()), 5, 5);
    painter.fillPath(square, m_options.squareColor.value_or(QColor::fromRgba(0xFFC7C7C7)));
    // Centres the icon: (33 - 17) / 2 = 8 on each side.
    const QRect centre((kSide - kIconSize) / 2, (kSide - kIconSize) / 2, kIconSize, kIconSize);
    if (m_options.icon) {
        const QColor color = m_options.iconColor.value_or(Qt::black);
        // Asking for the pixmap at the screen's pixel ratio keeps the icon sharp on high-density
        // displays.
        painter.drawPixmap(centre, tintedPixmap(m_options.icon->pixmap(QSize(kIconSize, kIconSize), devicePixelRatioF()), color));
    } else if (m_options.text) {
        QFont font = painter.font();
        font.setPixelSize(12);
        font.setWeight(QFont::ExtraBold);
        painter.setFont(font);
        painter.setPen(Qt::black);
        painter.drawText(rect(), Qt::AlignCenter, *m_options.text);
    }
}
