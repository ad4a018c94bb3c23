/*
 * Draws the seller cards and supplies the strings on them. The static text functions build on each
 * other and need no delegate instance, so paint() and code outside the delegate get the same
 * wording. Row height is a constant, and paint() lays out the card, avatar, two text lines and
 * arrow from the rectangle it is given.
 */
#include "app/presentation/screens/history/seller_row_delegate.h"

#include "app/config/app_colors.h"
#include "app/presentation/components/title_parts.h"

#include <QPainter>
#include <QPainterPath>

namespace {

// Works on its own copy, so the view's font in the style option stays unchanged.
QFont sized(QFont font, int pixelSize, QFont::Weight weight)
{
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    return font;
}

} // namespace

QString SellerRowDelegate::avatarText(const CaissierModel& seller)
{
    return seller.firstName.isEmpty() ? QStringLiteral("?") : seller.firstName.left(1).toUpper();
}

QString SellerRowDelegate::title(const CaissierModel& seller)
{
    return joinedParts({seller.firstName, seller.lastName}, QStringLiteral(" "));
}

// The "ID: " prefix is added before joining, so the first part is never empty, even for a seller
// without a login.
QString SellerRowDelegate::subtitle(const CaissierModel& seller)
{
    return joinedParts({QStringLiteral("ID: ") + seller.login, seller.email}, QStringLiteral(" • "));
}

QString SellerRowDelegate::text(const CaissierModel& seller)
{
    return title(seller) + QLatin1Char('\n') + subtitle(seller);
}

// Only the height counts; the list view stretches a row to at least its own width. Ignoring the
// index keeps all rows equal, as uniform item sizes require.
QSize SellerRowDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const
{
    return QSize(0, kRowHeight);
}

void SellerRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const CaissierModel* seller = SellerListModel::recordAt(index);
    // Leaves before save(), so the painter's state stack remains balanced.
    if (!seller)
        return;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // The insets make the gaps between cards: a 72 px row holds a 64 px card, and two neighbours
    // stand 8 px apart.
    const QRectF card = QRectF(option.rect).adjusted(2, 4, -2, -4);
    const QColor text = option.palette.color(QPalette::Text);
    QColor edge = text;
    edge.setAlphaF(0.18f);
    // A faint veil of the text colour: a card reads on both themes.
    QColor fill = text;
    fill.setAlphaF(0.04f);
    if (option.state & QStyle::State_MouseOver)
        fill = QColor(appColor.red(), appColor.green(), appColor.blue(), 24);
    painter->setPen(QPen(edge, 1));
    painter->setBrush(fill);
    painter->drawRoundedRect(card, 12, 12);

    const QRectF avatar(card.left() + 14, card.center().y() - 20, 40, 40);
    painter->setPen(Qt::NoPen);
    painter->setBrush(appColor);
    painter->drawEllipse(avatar);
    painter->setPen(Qt::white);
    painter->setFont(sized(option.font, 17, QFont::Bold));
    painter->drawText(avatar, Qt::AlignCenter, avatarText(*seller));

    const int left = int(avatar.right()) + 14;
    // The 44 px on the right keep the text clear of the arrow. In a 300 px row starting at 0, the
    // card ends at 298 and the text starts at 70, leaving 184. The minimum of 40 keeps the width
    // positive in a very narrow list.
    const int width = std::max(40, int(card.right()) - 44 - left);
    const QFont titleFont = sized(option.font, 15, QFont::DemiBold);
    const QFont lineFont = sized(option.font, 13, QFont::Normal);
    const QFontMetrics titleMetrics(titleFont);
    const QFontMetrics lineMetrics(lineFont);
    // Centres both lines as one block with a 3 px gap. With heights of 18 and 16 the block is 37,
    // so it starts 18 px above the card's centre.
    const int top = int(card.center().y()) - (titleMetrics.height() + 3 + lineMetrics.height()) / 2;
    painter->setPen(text);
    painter->setFont(titleFont);
    painter->drawText(QRect(left, top, width, titleMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                      titleMetrics.elidedText(title(*seller), Qt::ElideRight, width));
    QColor secondary = text;
    secondary.setAlphaF(0.66f);
    painter->setPen(secondary);
    painter->setFont(lineFont);
    painter->drawText(QRect(left, top + titleMetrics.height() + 3, width, lineMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                      lineMetrics.elidedText(subtitle(*seller), Qt::ElideRight, width));

    // The forward arrow.
    const QPointF tip(card.right() - 20, card.center().y());
    painter->setPen(QPen(secondary, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter->drawPolyline(QPolygonF({tip + QPointF(-5, -6), tip, tip + QPointF(-5, 6)}));
    painter->restore();
}
