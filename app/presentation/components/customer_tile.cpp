/*
 * Paints customer rows and turns clicks on them into signals. The delegate takes the record from
 * the model index and hands it, with the row's rectangle, to static painting code that keeps no
 * state between calls. Painting and click handling use the same two rectangle functions, so the
 * areas that react follow what is drawn; a change of layout belongs there, not in one of the
 * callers. Whether rows can be edited is asked anew at each paint and each click on a card.
 */
#include "app/presentation/components/customer_tile.h"

#include "app/presentation/components/tile_painting.h"
#include "app/presentation/custom_painters/shell_icons.h"

#include <QMouseEvent>
#include <QWidget>
#include <QPainter>
#include <QPainterPath>

namespace {

const QColor kAccent = QColor::fromRgba(0xFFDC5D2A);
constexpr int kAvatarRadius = 28;
constexpr int kEditSide = 36;
constexpr int kChevron = 20;
// Inner margin of the card, used before the avatar on the left and after the chevron on the right.
constexpr int kInner = 14;

// Given to the list model's base as its way to turn a record into text, for example "Ann Lee,
// 0123".
QString customerText(const CustomerModel& customer)
{
    return CustomerTile::fullName(customer) + QStringLiteral(", ") + customer.tel1;
}

// Judged by the window colour: lightness runs from 0 to 255, so white (255) counts as light and a
// grey of 32 as dark.
bool isDark(const QPalette& palette)
{
    return palette.color(QPalette::Window).lightness() < 128;
}

} // namespace

// "ann" and "Lee" give "AL"; with no first name the result is just "L".
QString CustomerTile::initials(const CustomerModel& customer)
{
    return (customer.firstname.left(1) + customer.name.left(1)).toUpper();
}

QString CustomerTile::fullName(const CustomerModel& customer)
{
    return customer.firstname + QLatin1Char(' ') + customer.name;
}

QRect CustomerTile::cardRect(const QRect& row)
{
    return row.adjusted(kSideMargin, kVerticalMargin, -kSideMargin, -kVerticalMargin);
}

// Works back from the card's right edge: 14 of margin, the chevron's 20, a gap of 10, then the 36
// wide square. For a row of 400 by 96 at 0,0 the card spans x 16 to 383 and the square starts at x
// 303, y 29. paint() places the chevron from the same margin and size, so the two must change
// together.
QRect CustomerTile::editRect(const QRect& row)
{
    const QRect card = cardRect(row);
    return QRect(card.right() - kInner - kChevron - 10 - kEditSide, card.center().y() - kEditSide / 2, kEditSide, kEditSide);
}

void CustomerTile::paint(QPainter& p, const QRect& row, const CustomerModel& customer, const QPalette& palette,
                         const QFont& font, bool hovered, bool withEdit)
{
    // The painter belongs to the caller, so the pen, brush, font and hint set below are put back
    // at the end.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const QRect card = cardRect(row);
    const QColor page = palette.color(QPalette::Window);
    QLinearGradient fill(card.topLeft(), card.bottomRight());
    if (isDark(palette)) {
        fill.setColorAt(0, page);
        fill.setColorAt(1, TilePainting::withOpacity(page, 0.8));
    } else {
        fill.setColorAt(0, Qt::white);
        fill.setColorAt(1, QColor(0xF1, 0xF1, 0xF3));
    }
    QPainterPath outline;
    outline.addRoundedRect(QRectF(card), 20, 20);
    // The shadow is the same outline 2 lower; it has to come before the card, which is painted
    // over it.
    p.fillPath(outline.translated(0, 2), QColor(0, 0, 0, 22));
    p.fillPath(outline, fill);
    if (hovered)
        p.fillPath(outline, TilePainting::withOpacity(kAccent, 0.06));
    const QColor text = palette.color(QPalette::WindowText);
    p.setPen(QPen(TilePainting::withOpacity(text, 0.08), 1));
    p.drawPath(outline);

    const QRect avatar(card.left() + kInner, card.center().y() - kAvatarRadius, 2 * kAvatarRadius, 2 * kAvatarRadius);
    // Without this the card's border pen would also ring the avatar.
    p.setPen(Qt::NoPen);
    p.setBrush(TilePainting::withOpacity(kAccent, 0.10));
    p.drawEllipse(avatar);
    p.setFont(TilePainting::font(font, 18, QFont::Bold));
    p.setPen(kAccent);
    p.drawText(avatar, Qt::AlignCenter, initials(customer));

    const QRect chevron(card.right() - kInner - kChevron, card.center().y() - kChevron / 2, kChevron, kChevron);
    paintShellIcon(p, ShellIcon::chevronRight, QRectF(chevron), QColor(Qt::gray));
    // The right limit of the text: 10 before the chevron, or 10 before the pencil when there is
    // one. In the 400 wide row that is 339 or 293, and the text starts at 99, which leaves it 240
    // or 194.
    int right = chevron.left() - 10;
    if (withEdit) {
        const QRect edit = editRect(row);
        p.setPen(Qt::NoPen);
        p.setBrush(TilePainting::withOpacity(kAccent, 0.10));
        p.drawEllipse(edit);
        paintShellIcon(p, ShellIcon::edit, QRectF(edit).adjusted(9, 9, -9, -9), kAccent);
        right = edit.left() - 10;
    }

    const int left = avatar.right() + 14;
    const QFont nameFont = TilePainting::font(font, 16, QFont::Bold);
    const QFont phoneFont = TilePainting::font(font, 14);
    p.setFont(nameFont);
    p.setPen(text);
    // In a very narrow row the limit can fall left of the text's start; the width is then held at
    // 0 instead of going negative.
    const QRect nameBox(left, card.center().y() - 22, std::max(0, right - left), 22);
    p.drawText(nameBox, Qt::AlignLeft | Qt::AlignVCenter,
               QFontMetrics(nameFont).elidedText(fullName(customer), Qt::ElideRight, nameBox.width()));
    p.setFont(phoneFont);
    p.setPen(TilePainting::withOpacity(text, 0.6));
    const QRect phoneBox(left, card.center().y() + 2, nameBox.width(), 20);
    p.drawText(phoneBox, Qt::AlignLeft | Qt::AlignVCenter,
               QFontMetrics(phoneFont).elidedText(customer.tel1, Qt::ElideRight, phoneBox.width()));
    p.restore();
}

CustomerListModel::CustomerListModel(QObject* parent) : RecordListModel<CustomerModel>(&customerText, parent) {}

CustomerTileDelegate::CustomerTileDelegate(std::function<bool()> withEdit, QObject* parent)
    : QStyledItemDelegate(parent), m_withEdit(std::move(withEdit))
{
}

void CustomerTileDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    if (const CustomerModel* customer = CustomerListModel::recordAt(index))
        // The view is transparent: its own palette has a clear window colour, the page's has not.
        CustomerTile::paint(*painter, option.rect, *customer, option.widget ? option.widget->window()->palette() : option.palette, option.font,
                            option.state.testFlag(QStyle::State_MouseOver), withEdit());
}

QSize CustomerTileDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const
{
    return QSize(TilePainting::rowWidth(option), CustomerTile::kHeight + CustomerTile::kSpacing);
}

bool CustomerTileDelegate::editorEvent(QEvent* event, QAbstractItemModel*, const QStyleOptionViewItem& option,
                                       const QModelIndex& index)
{
    // Only a release counts as a click, and this check is also what makes the cast to QMouseEvent
    // valid.
    if (event->type() != QEvent::MouseButtonRelease)
        return false;
    const auto* mouse = static_cast<QMouseEvent*>(event);
    const CustomerModel* customer = CustomerListModel::recordAt(index);
    if (!customer || mouse->button() != Qt::LeftButton)
        return false;
    const QPoint at = mouse->position().toPoint();
    if (!CustomerTile::cardRect(option.rect).contains(at))
        return false;
    // Copied: the handlers may replace the model's rows.
    const CustomerModel chosen = *customer;
    // The pencil's square lies inside the card, so it is tested first; when rows cannot be edited,
    // the same spot opens the customer.
    if (withEdit() && CustomerTile::editRect(option.rect).contains(at))
        emit editPressed(chosen);
    else
        emit opened(chosen);
    return true;
}
