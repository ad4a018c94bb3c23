/*
 * Lays out, paints and hit-tests the line cards of a package, and works out the quantity step and
 * price text of a line. The buttons in edit mode are not widgets: one function computes their
 * rectangles from the row, the item and the font, and both painting and mouse handling call it, so
 * a press lands on what is drawn. The editing flag selects the row height, the content of the card
 * and whether mouse releases are examined. A release on a button is turned into a signal with the
 * product id; the item itself is not changed here.
 */
#include "app/presentation/screens/catalogue/package_line_delegate.h"

#include "app/config/app_localizations.h"
#include "app/config/app_texts.h"
#include "app/presentation/components/record_list_model.h"
#include "app/presentation/components/tile_painting.h"
#include "app/presentation/components/theme_brightness.h"
#include "app/utils/num_format.h"

#include <QAbstractItemView>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

using namespace TilePainting;

namespace {

const QColor kAccent = QColor::fromRgba(0xFFDC5D2A);
// The gap belongs to the row, below the card, so sizeHint() adds it to the card height and
// cardOf() takes it off again. The two must change together.
constexpr int kCardGap = 8;
constexpr int kPadding = 12;
constexpr int kIconSide = 40;
constexpr int kButton = 32;
constexpr int kPillGap = 8;

QFont chipFont(const QFont& base)
{
    return TilePainting::font(base, 13, QFont::DemiBold);
}

QRect cardOf(const QRect& row)
{
    return row.adjusted(0, 0, 0, -kCardGap);
}

// Left edge of the name, the reference and the first button: 12 of padding, 40 of icon and 12 of
// space put it 64 px inside the card.
int textLeft(const QRect& card)
{
    return card.left() + kPadding + kIconSide + 12;
}

void paintTag(QPainter& p, const QRectF& box, const QColor& color)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(color, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    QPainterPath tag;
    // A margin of 20% on each side: the 40 px icon box leaves a shape of 24 px. The points below
    // are fractions of that, so the tag scales with its box, except for the hole and the pen
    // width, which are fixed.
    const QRectF r = box.adjusted(box.width() * 0.2, box.height() * 0.2, -box.width() * 0.2, -box.height() * 0.2);
    tag.moveTo(r.left(), r.top() + r.height() * 0.45);
    tag.lineTo(r.left(), r.top());
    tag.lineTo(r.left() + r.width() * 0.45, r.top());
    tag.lineTo(r.right(), r.top() + r.height() * 0.55);
    tag.lineTo(r.left() + r.width() * 0.55, r.bottom());
    // Closes the outline from the bottom point back to the start on the left edge, which gives the
    // second long slanted side.
    tag.closeSubpath();
    p.drawPath(tag);
    p.drawEllipse(QPointF(r.left() + r.width() * 0.22, r.top() + r.height() * 0.22), 1.8, 1.8);
    p.restore();
}

// The symbol of a round button, white on the accent disc (red for the bin).
void paintButton(QPainter& p, const QRect& rect, PackageLineDelegate::Pill pill)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const bool bin = pill == PackageLineDelegate::Pill::bin;
    p.setPen(Qt::NoPen);
    p.setBrush(bin ? withOpacity(QColor::fromRgba(0xFFE53935), 0.12) : withOpacity(kAccent, 0.12));
    // Half a pixel is taken off each side so the smoothed edge of the disc stays inside the
    // button's rectangle.
    p.drawEllipse(QRectF(rect).adjusted(0.5, 0.5, -0.5, -0.5));
    const QColor ink = bin ? QColor::fromRgba(0xFFE53935) : kAccent;
    p.setPen(QPen(ink, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // The centre is taken in floating point: a 32 px button starting at 0 has its centre at 16,
    // where the integer QRect::center() would give 15 and shift the symbol.
    const QPointF c = QRectF(rect).center();
    switch (pill) {
    case PackageLineDelegate::Pill::minus:
        p.drawLine(c + QPointF(-7, 0), c + QPointF(7, 0));
        break;
    case PackageLineDelegate::Pill::plus:
        p.drawLine(c + QPointF(-7, 0), c + QPointF(7, 0));
        p.drawLine(c + QPointF(0, -7), c + QPointF(0, 7));
        break;
    case PackageLineDelegate::Pill::pencil:
        p.drawLine(c + QPointF(-6, 6), c + QPointF(5, -5));
        p.drawLine(c + QPointF(-6, 6), c + QPointF(-7, 7));
        p.drawLine(c + QPointF(3, -7), c + QPointF(7, -3));
        break;
    case PackageLineDelegate::Pill::bin:
        p.drawRect(QRectF(c.x() - 5, c.y() - 4, 10, 11));
        p.drawLine(c + QPointF(-7, -6), c + QPointF(7, -6));
        p.drawLine(c + QPointF(-2, -8), c + QPointF(2, -8));
        break;
    // The quantity and price values are text chips without a symbol, so they draw nothing more
    // here.
    default:
        break;
    }
    p.restore();
}

} // namespace

// A value equal to its own floor counts as whole: 2.0 gives a step of 1, 2.5 has the floor 2 and
// gives 0.1. The answer follows the current quantity, so it can change from one press to the next
// and should be asked for again each time.
double EditablePackageItem::step() const
{
    const double value = quantity.toDouble();
    return value == std::floor(value) ? 1.0 : 0.1;
}

QString EditablePackageItem::roundedPrice() const
{
    return NumFormat::fmtPrice(sellingPrice);
}

PackageLineDelegate::PackageLineDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

QString PackageLineDelegate::quantityText(const EditablePackageItem& item)
{
    return item.quantity.toString();
}

// Places the six controls from left to right and stores each under its enum value, so callers
// index the array with a Pill. The chips are measured with a null painter, using the texts and
// font that paint() uses; if those differed, the buttons after a chip would no longer sit beside
// it. A longer quantity or price pushes the later controls to the right.
std::array<QRect, 6> PackageLineDelegate::pillRects(const QRect& row, const EditablePackageItem& item, const QFont& font)
{
    const QRect card = cardOf(row);
    const QFont chips = chipFont(font);
    const QSize quantity = pill(nullptr, {}, Texts::qty3() + quantityText(item), chips, {}, {});
    const QSize price = pill(nullptr, {}, item.roundedPrice() + QStringLiteral(" XOF"), chips, {}, {});
    // The + 1 is there because QRect::bottom() is the last row inside the rectangle. For a row at
    // 0 with height 120 the card ends at 111, so the buttons start at 68 and end at 99, leaving 12
    // px of padding.
    const int y = card.bottom() - kPadding - kButton + 1;
    std::array<QRect, 6> rects;
    int x = textLeft(card);
    // Centres each control in the 32 px band, so a 28 px chip starts 2 px lower than the buttons,
    // then moves x past it. With the card at 0 the minus button is at 64 and the quantity chip at
    // 104. The calls below must stay in visual order because x carries over between them.
    const auto place = [&](int index, QSize size) {
        rects[size_t(index)] = QRect(QPoint(x, y + (kButton - size.height()) / 2), size);
        x += size.width() + kPillGap;
    };
    place(int(Pill::minus), QSize(kButton, kButton));
    place(int(Pill::quantity), QSize(quantity.width(), kButton - 4));
    place(int(Pill::plus), QSize(kButton, kButton));
    place(int(Pill::price), QSize(price.width(), kButton - 4));
    place(int(Pill::pencil), QSize(kButton, kButton));
    place(int(Pill::bin), QSize(kButton, kButton));
    return rects;
}

QRect PackageLineDelegate::pillRect(const QRect& row, const EditablePackageItem& item, const QFont& font, Pill which)
{
    return pillRects(row, item, font)[size_t(which)];
}

// Gives 84 px in view mode and 120 in edit mode, gap included. Since setEditing() just stores the
// flag, the view has to lay out its rows again after a change before the new height shows.
QSize PackageLineDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const
{
    return QSize(rowWidth(option), (m_editing ? kEditHeight : kViewHeight) + kCardGap);
}

void PackageLineDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const EditablePackageItem* item = RecordListModel<EditablePackageItem>::recordAt(index);
    if (!item)
        return;
    QPainter& p = *painter;
    p.save();
    const QRect card = cardOf(option.rect);
    // Without a widget in the option the theme cannot be asked for, and the card falls back to
    // white.
    const bool night = option.widget && isNightTheme(option.widget->window());
    shadowedCard(p, card, night ? option.widget->window()->palette().color(QPalette::Window).lighter(135) : QColor(Qt::white), 12);
    const QRect icon(card.left() + kPadding, card.top() + kPadding, kIconSide, kIconSide);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(withOpacity(kAccent, 0.12));
    p.drawRoundedRect(icon, 10, 10);
    paintTag(p, icon, kAccent);

    const QColor text = option.palette.color(QPalette::Text);
    const QFont nameFont = TilePainting::font(option.font, 14, QFont::Bold);
    const QFont small = TilePainting::font(option.font, 12);
    const int left = textLeft(card);
    int right = card.right() - kPadding;
    QString trailing;
    if (!m_editing) {
        trailing = item->roundedPrice() + QStringLiteral(" XOF x ") + quantityText(*item);
        const QFont trailingFont = TilePainting::font(option.font, 14, QFont::DemiBold);
        const int width = QFontMetrics(trailingFont).horizontalAdvance(trailing);
        p.setFont(trailingFont);
        p.setPen(kAccent);
        p.drawText(QRect(right - width, card.top(), width, card.height()), Qt::AlignVCenter | Qt::AlignRight, trailing);
        // The name and reference end 12 px before the price text. In edit mode nothing is taken
        // off and they may use the full width of the card.
        right -= width + 12;
    }
    // The height actually used by the name is returned, and the reference is placed 2 px under it,
    // so it moves down when the name wraps to a second line. The minimum width of 10 keeps the
    // rectangle valid when a long price leaves no room.
    const int nameHeight = wrappedText(&p, QRect(left, card.top() + kPadding, std::max(10, right - left), 0), item->name, nameFont, text, 2);
    p.setFont(small);
    p.setPen(withOpacity(text, 0.6));
    const QFontMetrics smallMetrics(small);
    p.drawText(QRect(left, card.top() + kPadding + nameHeight + 2, std::max(10, right - left), smallMetrics.height()),
               Qt::AlignLeft | Qt::AlignVCenter, smallMetrics.elidedText(item->reference, Qt::ElideRight, std::max(10, right - left)));

    if (m_editing) {
        // Takes the whole row rather than the card, because pillRects() removes the gap itself;
        // passing the card would take it off twice.
        const std::array<QRect, 6> rects = pillRects(option.rect, *item, option.font);
        const QFont chips = chipFont(option.font);
        pill(&p, rects[size_t(Pill::quantity)].topLeft(), Texts::qty3() + quantityText(*item), chips, text,
             withOpacity(text, 0.08));
        pill(&p, rects[size_t(Pill::price)].topLeft(), item->roundedPrice() + QStringLiteral(" XOF"), chips, kAccent,
             withOpacity(kAccent, 0.1), kAccent);
        for (Pill button : {Pill::minus, Pill::plus, Pill::pencil, Pill::bin})
            paintButton(p, rects[size_t(button)], button);
    }
    p.restore();
}

// Acts on the release of the mouse button, and only in edit mode, where the buttons exist. The
// tested areas are the square rectangles, so the corners outside a disc react too. A release
// elsewhere, including on the quantity and price chips, returns false and is left to the view.
bool PackageLineDelegate::editorEvent(QEvent* event, QAbstractItemModel*, const QStyleOptionViewItem& option, const QModelIndex& index)
{
    if (!m_editing || event->type() != QEvent::MouseButtonRelease)
        return false;
    const EditablePackageItem* item = RecordListModel<EditablePackageItem>::recordAt(index);
    if (!item)
        return false;
    const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
    const std::array<QRect, 6> rects = pillRects(option.rect, *item, option.font);
    for (Pill button : {Pill::minus, Pill::plus, Pill::pencil, Pill::bin})
        if (rects[size_t(button)].contains(at)) {
            // The signal carries the product id instead of the row, so a receiver can find the
            // line by its product. Nothing of the item is read after it, as the receiver may
            // change the list.
            emit pressed(item->productId, button);
            return true;
        }
    return false;
}
