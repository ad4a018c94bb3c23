/*
 * Measures, paints and hit-tests one service line of a package, all through layout, so that the
 * row height, the drawn pills and the pressable boxes come from the same arithmetic. With a null
 * painter layout only measures: sizeHint takes the height from it, while buttonRect and
 * editorEvent take the button boxes. paint draws the card and the round symbol itself, then hands
 * the painter to layout for the texts and pills. Edit mode belongs to the delegate and not to a
 * row, and it changes the height of the rows, so the view has to be laid out again after
 * setEditing.
 */
#include "app/presentation/screens/catalogue/service_line_delegate.h"

#include "app/config/app_localizations.h"
#include "app/config/app_texts.h"
#include "app/presentation/components/pos_service_package_tile.h"
#include "app/presentation/components/record_list_model.h"
#include "app/presentation/components/tile_painting.h"
#include "app/presentation/custom_painters/shell_icons.h"
#include "app/presentation/screens/catalogue/management_tile.h"
#include "app/presentation/screens/catalogue/service_package_inputs.h"
#include "app/utils/num_format.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace {

// Shared by layout, which keeps the room for the symbol, and paint, which draws its circle there;
// the two must use the same numbers.
constexpr int kPad = 12;
constexpr int kAvatar = 40;
constexpr int kPillGap = 8;
constexpr int kButtonSide = 30;
const QColor kAccent = PosServicePackageTile::kAccent;

} // namespace

// An empty argument keeps the present value, so a caller passes std::nullopt for the one it does
// not change. No range is checked here; that happens when the package is saved.
EditableServiceItem EditableServiceItem::copyWith(std::optional<double> price, std::optional<qint64> consumptions) const
{
    EditableServiceItem next = *this;
    if (price)
        next.sellingPrice = *price;
    if (consumptions)
        next.totalConsumptions = *consumptions;
    return next;
}

ServiceLineDelegate::ServiceLineDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

QString ServiceLineDelegate::summaryText(const EditableServiceItem& item)
{
    return NumFormat::fmtPrice(item.sellingPrice) + QStringLiteral(" XOF — ") + QString::number(item.totalConsumptions)
           + Texts::useS();
}

// Works down the card with y as the running top edge and returns the height from the row's top,
// the upper margin and lower padding included. Anything that moves y or x must run with and
// without a painter, or the measured height would no longer fit what is painted.
int ServiceLineDelegate::layout(QPainter* p, const QRect& row, const EditableServiceItem& item, const QStyleOptionViewItem& option,
                                bool editing, std::vector<QRect>* buttons)
{
    using namespace TilePainting;
    // Only the left, top and right edges of the card are read below, so the height of row does not
    // matter when measuring.
    const QRect card = row.adjusted(kMarginH, kMarginV, -kMarginH, 0);
    const QColor text = option.palette.color(QPalette::WindowText);
    const QRect avatar(card.left() + kPad, card.top() + kPad, kAvatar, kAvatar);
    // QRect::right() is the last pixel inside: with the card at 0 the circle covers 12 to 51 and
    // the text starts at 63.
    const int textLeft = avatar.right() + 12;
    // The floor of 10 keeps the text width positive in a row too narrow for the symbol and its
    // paddings.
    const int textWidth = std::max(10, card.right() - kPad - textLeft);
    const QFont nameFont = font(option.font, 15, QFont::Bold);
    const QFont small = font(option.font, 12);
    int y = card.top() + kPad;
    y += wrappedText(p, QRect(textLeft, y, textWidth, 0), item.name, nameFont, text, 2);
    if (p) {
        p->setFont(small);
        p->setPen(withOpacity(text, 0.5));
        p->drawText(QRect(textLeft, y, textWidth, QFontMetrics(small).height()), Qt::AlignLeft | Qt::AlignVCenter,
                    QFontMetrics(small).elidedText(item.reference, Qt::ElideRight, textWidth));
    }
    y += QFontMetrics(small).height();
    // The next part starts below the taller of texts and circle. In a row at 0 the circle ends at
    // 56, so texts that end at 52 still give 57 + 10 = 67.
    y = std::max(y, avatar.bottom() + 1) + 10;

    const QFont pillFont = font(option.font, 13, QFont::DemiBold);
    if (!editing) {
        const int height = QFontMetrics(pillFont).height();
        if (p) {
            p->setFont(pillFont);
            p->setPen(kAccent);
            p->drawText(QRect(card.left() + kPad, y, card.width() - 2 * kPad, height), Qt::AlignRight | Qt::AlignVCenter,
                        summaryText(item));
        }
        y += height;
    } else {
        // Pills and buttons, wrapping to a new line when the card is too narrow.
        const QString consumptions = QString::number(item.totalConsumptions) + Texts::uses();
        const QString price = NumFormat::fmtPrice(item.sellingPrice) + QStringLiteral(" XOF");
        const int left = card.left() + kPad;
        const int right = card.right() - kPad;
        int x = left;
        int lineHeight = kButtonSide;
        // Gives the place of the next item and moves x past it, so it is called once per item, in
        // painting order. With left 12 and right 287, an item of 100 at x = 200 would end at 300
        // and goes to x = 12, 36 pixels lower. The x > left test keeps an item wider than the card
        // on its line instead of leaving an empty one above it.
        const auto place = [&](int width) {
            if (x > left && x + width > right) {
                x = left;
                y += lineHeight + 6;
            }
            const QPoint at(x, y);
            x += width + kPillGap;
            return at;
        };
        const QColor tint = withOpacity(kAccent, 0.12);
        const auto textPill = [&](const QString& label) {
            // Measured first without a painter, because place needs the width before the pill has
            // a position.
            const QSize size = pill(nullptr, QPoint(), label, pillFont, kAccent, tint);
            const QPoint at = place(size.width());
            // Centred on the height of the buttons: a pill 24 high is drawn 3 pixels below the
            // line's top.
            pill(p, QPoint(at.x(), at.y() + (kButtonSide - size.height()) / 2), label, pillFont, kAccent, tint);
        };
        // The box is placed and recorded before the painter is looked at, so hit-testing gets the
        // same boxes as painting.
        const auto buttonPill = [&](auto paintSymbol) {
            const QRect box(place(kButtonSide), QSize(kButtonSide, kButtonSide));
            if (buttons)
                buttons->push_back(box);
            if (p) {
                p->save();
                p->setRenderHint(QPainter::Antialiasing);
                p->setPen(Qt::NoPen);
                p->setBrush(tint);
                p->drawEllipse(box);
                paintSymbol(*p, QRectF(box).adjusted(7, 7, -7, -7));
                p->restore();
            }
        };
        // The buttons must be placed in the order of the Button enum: buttonRect and editorEvent
        // convert between that enum and the index in the vector.
        textPill(consumptions);
        buttonPill([](QPainter& painter, const QRectF& b) {
            ServicePackageInputs::paintSymbol(painter, ServicePackageInputs::Symbol::calendarEdit, b, kAccent);
        });
        textPill(price);
        buttonPill([](QPainter& painter, const QRectF& b) { paintShellIcon(painter, ShellIcon::edit, b, kAccent); });
        buttonPill([](QPainter& painter, const QRectF& b) {
            ServicePackageInputs::paintSymbol(painter, ServicePackageInputs::Symbol::bin, b, QColor::fromRgba(0xFFE53935));
        });
        // place adds a line's height only when it wraps, so the last line is still to be counted.
        y += lineHeight;
    }
    return y + kPad - row.top();
}

// A bare option is enough, since only its font affects the geometry; the palette just gives
// colours. The font must be the one the row is painted with, or the pill widths and the wrapping
// differ.
QRect ServiceLineDelegate::buttonRect(const QRect& row, const EditableServiceItem& item, const QFont& font, Button button)
{
    QStyleOptionViewItem option;
    option.font = font;
    std::vector<QRect> buttons;
    layout(nullptr, row, item, option, true, &buttons);
    return buttons.at(size_t(button));
}

QSize ServiceLineDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const EditableServiceItem* item = RecordListModel<EditableServiceItem>::recordAt(index);
    const int width = TilePainting::rowWidth(option);
    if (!item)
        return QSize(width, 0);
    // The 1000 is only a filler height. The result already counts the upper margin; kMarginV is
    // added below the last line.
    return QSize(width, layout(nullptr, QRect(0, 0, width, 1000), *item, option, m_editing) + kMarginV);
}

void ServiceLineDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const EditableServiceItem* item = RecordListModel<EditableServiceItem>::recordAt(index);
    if (!item)
        return;
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    const QRect card = option.rect.adjusted(kMarginH, kMarginV, -kMarginH, 0);
    TilePainting::shadowedCard(*p, card, option.palette.color(QPalette::Window), 12);
    p->setPen(QPen(TilePainting::withOpacity(option.palette.color(QPalette::WindowText), 0.12), 1));
    p->setBrush(Qt::NoBrush);
    // The half-pixel inset puts the one-pixel outline on whole pixels, so it stays sharp with
    // antialiasing.
    p->drawRoundedRect(QRectF(card).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    const QRectF avatar(card.left() + kPad, card.top() + kPad, kAvatar, kAvatar);
    p->setPen(Qt::NoPen);
    p->setBrush(TilePainting::withOpacity(kAccent, 0.12));
    p->drawEllipse(avatar);
    ManagementTile::paintSymbol(*p, ManagementIcon::spa, avatar.adjusted(9, 9, -9, -9), kAccent);
    layout(p, option.rect, *item, option, m_editing);
    p->restore();
}

// Acts on the release and only in edit mode. Returning false in the other cases leaves the event
// to the view's usual handling.
bool ServiceLineDelegate::editorEvent(QEvent* event, QAbstractItemModel*, const QStyleOptionViewItem& option, const QModelIndex& index)
{
    if (!m_editing || event->type() != QEvent::MouseButtonRelease)
        return false;
    const EditableServiceItem* item = RecordListModel<EditableServiceItem>::recordAt(index);
    if (!item)
        return false;
    const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
    std::vector<QRect> buttons;
    // Laid out from the same rectangle and font as in paint, so the boxes lie where the buttons
    // were drawn, wrapped lines included.
    layout(nullptr, option.rect, *item, option, true, &buttons);
    for (size_t i = 0; i < buttons.size(); ++i)
        if (buttons[i].contains(at)) {
            const QString productId = item->productId; // the receiver may replace the rows
            // Nothing may be read through item after this signal, so the method returns at once.
            emit buttonPressed(productId, Button(i));
            return true;
        }
    return false;
}
