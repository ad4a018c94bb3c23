#include "app/presentation/components/pos_package_tile.h"

#include "app/config/app_localizations.h"
#include "app/presentation/components/tile_painting.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

using namespace TilePainting;

namespace {

constexpr int kRadius = 10;
constexpr int kFooterPadding = 8;

} // namespace

QString PosPackageTile::countText(const PackageSummary& summary)
{
    return AppLocalizations::of().choose(QStringLiteral("Produits"), QStringLiteral("Products")) + QStringLiteral(": ")
           + QString::number(summary.productCount);
}

void PosPackageTile::paintOpenBox(QPainter& painter, const QRectF& box, const QColor& color)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal s = std::min(box.width(), box.height());
    const QRectF r(box.center().x() - s / 2, box.center().y() - s / 2, s, s);
    QPen pen(color, std::max(1.5, s / 14), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // The body of the box, its rim, and the two flaps folded open.
    const QRectF body(r.left() + s * 0.18, r.top() + s * 0.42, s * 0.64, s * 0.45);
    painter.drawRect(body);
    painter.drawLine(QPointF(body.left(), body.top()), QPointF(body.left() - s * 0.12, body.top() - s * 0.18));
    painter.drawLine(QPointF(body.left() - s * 0.12, body.top() - s * 0.18), QPointF(body.center().x() - s * 0.06, body.top() - s * 0.18));
    painter.drawLine(QPointF(body.center().x() - s * 0.06, body.top() - s * 0.18), QPointF(body.center().x(), body.top()));
    painter.drawLine(QPointF(body.right(), body.top()), QPointF(body.right() + s * 0.12, body.top() - s * 0.18));
    painter.drawLine(QPointF(body.right() + s * 0.12, body.top() - s * 0.18), QPointF(body.center().x() + s * 0.06, body.top() - s * 0.18));
    painter.drawLine(QPointF(body.center().x() + s * 0.06, body.top() - s * 0.18), QPointF(body.center().x(), body.top()));
    painter.drawLine(QPointF(body.center().x(), body.top()), QPointF(body.center().x(), body.bottom()));
    painter.restore();
}

void PosPackageTile::paint(QPainter& painter, const QRect& rect, const PackageSummary& summary, const QPalette&,
                           const QFont& font, bool hovered)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF card = QRectF(rect).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath outline;
    outline.addRoundedRect(card, kRadius, kRadius);
    painter.setClipPath(outline);

    QLinearGradient gradient(card.topLeft(), card.bottomRight());
    gradient.setColorAt(0, withOpacity(kAccent, hovered ? 0.8 : 0.7));
    gradient.setColorAt(1, withOpacity(kAccent, hovered ? 0.5 : 0.4));
    painter.fillRect(card, gradient);

    const QFont labelFont = TilePainting::font(font, 13, QFont::DemiBold);
    const QFont countFont = TilePainting::font(font, 12);
    const int textWidth = rect.width() - 2 * kFooterPadding;
    const int labelHeight = wrappedText(nullptr, QRect(0, 0, textWidth, 0), summary.label, labelFont, Qt::black, 2);
    const int countHeight = QFontMetrics(countFont).height();
    const int footerHeight = labelHeight + countHeight + 2 * kFooterPadding + 2;
    const QRect footer(rect.left(), rect.bottom() + 1 - footerHeight, rect.width(), footerHeight);

    const QRectF symbol(rect.center().x() - 30, rect.top() + (footer.top() - rect.top()) / 2.0 - 30, 60, 60);
    paintOpenBox(painter, symbol, withOpacity(Qt::white, 0.8));

    painter.fillRect(footer, withOpacity(Qt::white, 0.85));
    wrappedText(&painter, QRect(footer.left() + kFooterPadding, footer.top() + kFooterPadding, textWidth, 0), summary.label,
                labelFont, QColor(33, 33, 33), 2);
    painter.setFont(countFont);
    painter.setPen(QColor(117, 117, 117));
    painter.drawText(QRect(footer.left() + kFooterPadding, footer.top() + kFooterPadding + labelHeight + 2, textWidth, countHeight),
                     Qt::AlignLeft | Qt::AlignVCenter, countText(summary));

    painter.setClipping(false);
    painter.setPen(QPen(kAccent, 0.7));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(card, kRadius, kRadius);
    painter.restore();
}
