#include "app/presentation/components/pos_service_package_tile.h"

#include "app/presentation/components/tile_painting.h"
#include "app/presentation/screens/home_tabs/pos/management_tile.h"

#include <QFontMetrics>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace {

constexpr qreal kRadius = 10;
constexpr int kSymbol = 60;
constexpr int kPadding = 8;

} // namespace

QString PosServicePackageTile::countText(const ServicePackageSummary& summary)
{
    return QStringLiteral("Services: ") + QString::number(summary.serviceCount);
}

void PosServicePackageTile::paint(QPainter& p, const QRect& rect, const ServicePackageSummary& summary, const QPalette&,
                                  const QFont& font, bool hovered)
{
    using namespace TilePainting;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF card = QRectF(rect).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath outline;
    outline.addRoundedRect(card, kRadius, kRadius);

    QLinearGradient body(card.topLeft(), card.bottomRight());
    body.setColorAt(0, withOpacity(kAccent, hovered ? 0.8 : 0.7));
    body.setColorAt(1, withOpacity(kAccent, hovered ? 0.5 : 0.4));
    p.fillPath(outline, body);

    const QFont title = TilePainting::font(font, 13, QFont::DemiBold);
    const QFont count = TilePainting::font(font, 12);
    const int textWidth = rect.width() - 2 * kPadding;
    const int titleHeight = wrappedText(nullptr, QRect(0, 0, textWidth, 0), summary.label, title, Qt::black, 2);
    const int footerHeight = kPadding + titleHeight + 2 + QFontMetrics(count).height() + kPadding;
    const QRect footer(rect.left(), rect.bottom() + 1 - footerHeight, rect.width(), footerHeight);

    const QRectF symbolRoom(rect.left(), rect.top(), rect.width(), footer.top() - rect.top());
    const qreal side = std::min<qreal>(kSymbol, symbolRoom.height() - 8);
    ManagementTile::paintSymbol(p, ManagementIcon::spa,
                                QRectF(symbolRoom.center().x() - side / 2, symbolRoom.center().y() - side / 2, side, side),
                                withOpacity(Qt::white, 0.8));

    p.save();
    p.setClipPath(outline);
    p.fillRect(footer, withOpacity(Qt::white, 0.85));
    p.restore();
    wrappedText(&p, QRect(footer.left() + kPadding, footer.top() + kPadding, textWidth, titleHeight), summary.label, title,
                QColor(0x21, 0x21, 0x21), 2);
    p.setFont(count);
    p.setPen(QColor(0x75, 0x75, 0x75));
    p.drawText(QRect(footer.left() + kPadding, footer.top() + kPadding + titleHeight + 2, textWidth, QFontMetrics(count).height()),
               Qt::AlignLeft | Qt::AlignVCenter, QFontMetrics(count).elidedText(countText(summary), Qt::ElideRight, textWidth));

    p.setPen(QPen(kAccent, 0.7));
    p.setBrush(Qt::NoBrush);
    p.drawPath(outline);
    p.restore();
}
