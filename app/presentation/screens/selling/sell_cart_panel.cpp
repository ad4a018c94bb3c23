/*
 * Shows the active cart and lets the seller change, save, clear and sell it, in a wide or a narrow
 * layout. refresh() reads the cart from the cart manager, hands its lines to CartLineModel and
 * sets the totals and captions; it has to run again after a change of cart, taxes or payment
 * progress. CartLineDelegate turns a line into a CartLineView, then measures, paints and hit-tests
 * it with the same geometry, and its signal reaches onControl(), which changes the cart. _sell()
 * leads to the payment step, waiting first for taxes that are not known.
 */
#include "app/presentation/screens/selling/sell_cart_panel.h"

#include "app/config/app_localizations.h"
#include "app/config/app_texts.h"
#include "app/presentation/components/alert_dialog_box.h"
#include "app/presentation/components/message_clearance.h"
#include "app/presentation/navigation/navigator.h"
#include "app/presentation/components/painted_icons.h"
#include "app/data/writes/write_notices.h"
#include "app/presentation/components/pos_sell_product_tile.h"
#include "app/presentation/components/styled_label.h"
#include "app/presentation/components/theme_brightness.h"
#include "app/presentation/components/tile_painting.h"
#include "app/presentation/components/yes_dialog.h"
#include "app/presentation/screens/selling/sell_products_screen_state.h"
#include "app/presentation/state/pos_cart_manager.h"
#include "app/presentation/state/pos_catalogue.h"
#include "app/presentation/state/pos_taxes.h"
#include "app/services/display/customer_display_service.h"
#include "app/utils/globals.h"
#include "app/utils/num_format.h"
#include "app/utils/unawaited.h"
#include "app/data/signed_in_session.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QHelpEvent>
#include <QListView>
#include <QLocale>
#include <QToolTip>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

using namespace TilePainting;

namespace {

const QColor kAccent = PosSellProductTileDelegate::kAccent;
const QColor kRed = QColor::fromRgba(0xFFE53935);
const QColor kBlue = QColor::fromRgba(0xFF1E88E5);

// A pencil, a bin or a box, drawn for the line buttons and icons.
void paintGlyph(QPainter& p, const QRectF& box, const QColor& color, CartLineView::Control control)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(color, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    const QPointF c = box.center();
    // Every stroke is measured from the centre in parts of h, so the glyph scales with its box. A
    // box 20 wide gives h = 6: the minus runs from x = 4 to x = 16, and the bin's body from y =
    // 6.4 down to y = 16, under a lid at y = 5.2.
    const qreal h = box.width() * 0.3;
    switch (control) {
    case CartLineView::Control::minus:
        p.drawLine(QPointF(c.x() - h, c.y()), QPointF(c.x() + h, c.y()));
        break;
    case CartLineView::Control::plus:
        p.drawLine(QPointF(c.x() - h, c.y()), QPointF(c.x() + h, c.y()));
        p.drawLine(QPointF(c.x(), c.y() - h), QPointF(c.x(), c.y() + h));
        break;
    case CartLineView::Control::remove:
        p.drawLine(QPointF(c.x() - h, c.y() - h * 0.8), QPointF(c.x() + h, c.y() - h * 0.8));
        p.drawRect(QRectF(c.x() - h * 0.7, c.y() - h * 0.6, h * 1.4, h * 1.6));
        break;
    case CartLineView::Control::editPrice:
        p.drawLine(QPointF(c.x() - h, c.y() + h), QPointF(c.x() + h, c.y() - h));
        p.drawLine(QPointF(c.x() - h, c.y() + h), QPointF(c.x() - h * 0.6, c.y() + h * 0.2));
        break;
    // The quantity has no drawing here: paint() writes it as a number between the minus and plus
    // buttons.
    case CartLineView::Control::quantity:
        break;
    }
    p.restore();
}

QToolButton* iconButton(const QString& objectName, const QIcon& icon, const QString& tooltip)
{
    auto* button = new QToolButton;
    button->setObjectName(objectName);
    button->setIcon(icon);
    button->setIconSize(QSize(20, 20));
    button->setFixedSize(36, 36);
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setToolTip(tooltip);
    return button;
}

QIcon glyphIcon(CartLineView::Control control, const QColor& color)
{
    return iconFromPainter(20, [control, color](QPainter& p, const QRectF& box) { paintGlyph(p, box, color, control); });
}

QIcon saveIcon(const QColor& color)
{
    return iconFromPainter(20, [color](QPainter& p, const QRectF& box) {
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(color, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        const QRectF r = box.adjusted(3, 3, -3, -3);
        p.drawRoundedRect(r, 2, 2);
        p.drawRect(QRectF(r.left() + r.width() * 0.25, r.top(), r.width() * 0.5, r.height() * 0.3));
    });
}

QPushButton* sellButton(const QString& objectName)
{
    auto* button = new QPushButton;
    button->setObjectName(objectName);
    button->setMinimumHeight(50);
    button->setCursor(Qt::PointingHandCursor);
    keepMessagesClear(button);
    button->setIcon(paintedIcon(PaintedIcon::check, Qt::white, 20));
    button->setStyleSheet(QStringLiteral("QPushButton { background: #DC5D2A; color: white; border: none; border-radius: 12px;"
                                         " font-size: 15px; font-weight: bold; padding: 0 18px; }"
                                         "QPushButton:disabled { background: rgba(220, 93, 42, 120); }"));
    return button;
}

} // namespace

// ---- line view --------------------------------------------------------------------------------

QString CartLineView::_formatCartQuantity(double quantity)
{
    // Whole quantities are written without decimals; others get three, then lose trailing zeros
    // and, if nothing follows it, the point. 1.5 goes from "1.500" to "1.5", and 2.9996 rounds to
    // "3.000", then becomes "3." and "3".
    if (quantity == std::round(quantity))
        return QString::number(qint64(std::round(quantity)));
    QString text = QString::number(quantity, 'f', 3);
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text;
}

// Builds what the delegate shows for one line. The kind comes from the details the sale in
// progress keeps under the product id: service details win over package details, and a line with
// neither is ordinary. Only an ordinary line is looked up in the catalogue for its minimum price,
// and only there is the price made editable.
CartLineView CartLineView::of(const SaleProduct& line, const SellProductsScreenState& state)
{
    CartLineView view;
    view.quantity = _formatCartQuantity(line.quantity.toDouble());
    QStringList parts;
    if (const ServicePackageDetails* service = state.saleInProgress().servicePackageDetails(line.productId)) {
        view.kind = Kind::servicePackage;
        view.title = QStringLiteral("Service ") + line.name;
        for (const ServicePackageProductView& content : service->contents)
            parts << content.name + QStringLiteral(" (") + QString::number(content.totalConsumptions) + QStringLiteral(")");
    } else if (const PackageDetails* package = state.saleInProgress().packageDetails(line.productId)) {
        view.kind = Kind::package;
        view.title = QStringLiteral("Package ") + line.name;
        // The content is per package, so it is multiplied by the line's quantity: a package
        // holding 2 of a product, sold 3 times, shows "x6". The service branch above shows its
        // total consumptions as they come.
        for (const PackageProductView& content : package->contents)
            parts << content.name + QStringLiteral(" x") + _formatCartQuantity(content.quantity * line.quantity.toDouble());
    } else {
        view.title = line.name;
        for (const ProductModel& product : PosCatalogue::instance().products()) {
            if (product.productId == line.productId) {
                if (product.minimumPrice)
                    view.minimumPrice = product.minimumPrice->toDouble();
                break;
            }
        }
        // The edit button needs a known minimum price above zero and no promotion price on the
        // line; a product missing from the catalogue therefore has none.
        view.priceEditable = view.minimumPrice && *view.minimumPrice > 0 && !line.promoPrice;
    }
    view.contents = parts.join(QStringLiteral(" • "));
    return view;
}

// ---- model ------------------------------------------------------------------------------------

CartLineModel::CartLineModel(QObject* parent)
    : RecordListModel<SaleProduct>([](const SaleProduct& line) { return line.name; }, parent)
{
    m_clock.start();
}

// Replaces the lines while keeping the moment each product came in, so a refresh does not replay
// the entry of lines already there. An id seen for the first time gets the present moment; an id
// that left is forgotten, and plays its entry again if it returns. Lines sharing a product id
// share one moment.
void CartLineModel::setLines(std::vector<SaleProduct> lines)
{
    QHash<QString, qint64> kept;
    for (const SaleProduct& line : lines)
        kept.insert(line.productId, m_enteredAt.value(line.productId, m_clock.elapsed()));
    m_enteredAt = std::move(kept);
    setRecords(std::move(lines));
}

qreal CartLineModel::entryProgress(const QString& productId) const
{
    // An unknown id counts as entered kEntryMs before the clock began, so it is at full progress
    // rather than at the start. The clamp holds the ratio at 1 once the entry time is over.
    const qint64 since = m_clock.elapsed() - m_enteredAt.value(productId, -kEntryMs);
    return std::clamp(qreal(since) / kEntryMs, 0.0, 1.0);
}

bool CartLineModel::isAnimating() const
{
    for (auto it = m_enteredAt.begin(); it != m_enteredAt.end(); ++it)
        if (m_clock.elapsed() - it.value() < kEntryMs)
            return true;
    return false;
}

// ---- delegate ---------------------------------------------------------------------------------

CartLineDelegate::CartLineDelegate(const SellProductsScreenState& state, QObject* parent)
    : QStyledItemDelegate(parent), m_state(state)
{
}

// Returns a rounded box drawn once and kept by size, colours, radius and pixel ratio, so that
// repainting a row can copy pictures instead of drawing them again. The reference points into the
// store, and a later call may clear it: use it at once, as drawBox in paint() does, and do not
// keep it.
const QPixmap& CartLineDelegate::roundedBox(QSize size, const QColor& fill, const QColor& border, int radius, qreal dpr) const
{
    const BoxKey key{size, fill.rgba(), border.rgba(), radius, dpr};
    if (auto found = m_boxes.constFind(key); found != m_boxes.constEnd())
        return *found;
    // Lines of many heights (names on one or two lines, packages) and both themes stay well
    // under this; a store that grew past it (the list's width changed many times) starts again.
    if (m_boxes.size() >= 64)
        m_boxes.clear();
    // The picture is made in device pixels: a 30 by 30 box at a ratio of 2 takes 60 by 60. Setting
    // the ratio before painting lets the code below draw in the same 30 by 30 logical units.
    QPixmap picture((QSizeF(size) * dpr).toSize());
    picture.setDevicePixelRatio(dpr);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    const QRect area(QPoint(0, 0), size);
    box(&p, area, fill, radius);
    if (border.alpha() != 0) {
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(border, 1));
        p.setBrush(Qt::NoBrush);
        // A 1-wide pen straddles its path, so the path moves in by half a pixel; without that the
        // outer half of the border would fall outside the picture.
        p.drawRoundedRect(QRectF(area).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    }
    p.end();
    return *m_boxes.insert(key, picture);
}

int CartLineDelegate::nameWidthBeside(const QRect& card, const CartLineView& view, const QFont& baseFont)
{
    // The controls as they would sit on the name's row.
    const std::vector<ControlArea> areas = controlsOnRow(card, card.center().y() - kButton / 2, view, baseFont);
    // The areas are ordered from left to right, so front() is the leftmost control. The text
    // starts 14 in from the card and stops 8 before that control: with the card at 0 and the
    // control at 200, 178 are left. On a narrow card the result can fall below zero, so the
    // measuring callers raise it to at least 40.
    return areas.front().rect.left() - (card.left() + 14) - 8;
}

// Tells whether an ordinary line puts its name on a row above the price and the controls. It does
// when the space beside the controls is under kLeastNameWidth, or when the bold name would wrap
// there into more than kNameLines lines. Packages answer false, as they have a layout of their
// own. sizeHint(), paint() and controls() all ask here and have to get the same answer, so they
// must pass the same width and font.
bool CartLineDelegate::isStacked(const QRect& rowRect, const CartLineView& view, const QFont& baseFont)
{
    if (view.kind != CartLineView::Kind::ordinary)
        return false;
    const QRect card = rowRect.adjusted(0, 0, 0, -kGap);
    const int beside = nameWidthBeside(card, view, baseFont);
    if (beside < kLeastNameWidth)
        return true;
    // Beside the controls the name would be cut: it gets a row of its own.
    return wrappedLines(view.title, font(baseFont, 13, QFont::Bold), beside).size() > kNameLines;
}

std::vector<CartLineDelegate::ControlArea> CartLineDelegate::controlsOnRow(const QRect& card, int y, const CartLineView& view,
                                                                             const QFont& baseFont)
{
    // The chip grows with the number but is at least 30 wide: a text 10 wide gives max(30, 22) =
    // 30, one 25 wide gives 37. The font must be the one paint() writes the quantity in, or a long
    // number could run into the buttons beside it.
    const int chipWidth = std::max(30, QFontMetrics(font(baseFont, 14, QFont::Bold)).horizontalAdvance(view.quantity) + 12);
    std::vector<ControlArea> areas;
    int x = card.right() - 8;
    const auto place = [&](CartLineView::Control control, int width) {
        // Controls are laid from the right edge inwards, and each goes to the front of the list,
        // so the list reads left to right. x is the last pixel of the next control: with x = 291
        // and a width of 30 the rectangle covers 262 to 291, and x moves to 255, leaving a gap of
        // 6.
        areas.insert(areas.begin(), {control, QRect(x - width + 1, y, width, kButton)});
        x -= width + 6;
    };
    place(CartLineView::Control::remove, kButton);
    place(CartLineView::Control::plus, kButton);
    place(CartLineView::Control::quantity, chipWidth);
    place(CartLineView::Control::minus, kButton);
    if (view.priceEditable)
        place(CartLineView::Control::editPrice, kButton);
    return areas;
}

std::vector<CartLineDelegate::ControlArea> CartLineDelegate::controls(const QRect& rowRect, const CartLineView& view,
                                                                        const QFont& baseFont)
{
    const QRect card = rowRect.adjusted(0, 0, 0, -kGap);
    const bool beside = view.kind == CartLineView::Kind::ordinary && !isStacked(rowRect, view, baseFont);
    // Beside the name, the controls are centred on the card; stacked rows and packages have them 8
    // above its bottom edge. paint() and editorEvent() both take the rectangles from here, so a
    // press lands on the button that is drawn.
    const int y = beside ? card.center().y() - kButton / 2 : card.bottom() - 8 - kButton;
    return controlsOnRow(card, y, view, baseFont);
}

// Gives the name as the row shows it, cut in the middle when it exceeds kNameLines, with its lines
// joined by blanks. The width follows the same choice as paint(): the card less its margins when
// stacked, otherwise the space beside the controls.
QString CartLineDelegate::shownName(const QRect& rowRect, const CartLineView& view, const QFont& baseFont)
{
    const QRect card = rowRect.adjusted(0, 0, 0, -kGap);
    const int width = isStacked(rowRect, view, baseFont) ? card.width() - 14 - 8 : nameWidthBeside(card, view, baseFont);
    return wrappedLines(view.title, font(baseFont, 13, QFont::Bold), std::max(40, width), kNameLines, Qt::ElideMiddle)
        .join(QLatin1Char(' '));
}

QSize CartLineDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const SaleProduct* line = CartLineModel::recordAt(index);
    if (!line)
        return {};
    const CartLineView view = CartLineView::of(*line, m_state);
    // The rows are as wide as the list shows them.
    const auto* list = qobject_cast<const QAbstractItemView*>(option.widget);
    const int rowWidth = list ? list->viewport()->width() : option.rect.width();
    if (view.kind == CartLineView::Kind::ordinary) {
        // Only the width of this trial row matters: isStacked() does not use its height.
        const QRect row(0, 0, rowWidth, kOrdinaryHeight + kGap);
        const QFont nameFont = font(option.font, 13, QFont::Bold);
        if (isStacked(row, view, option.font)) {
            // The name on its own row, the price and the controls under it.
            const int name = wrappedText(nullptr, QRect(0, 0, std::max(40, rowWidth - 14 - 8), 0), view.title, nameFont, Qt::black, kNameLines);
            // Top margin 10, the name, a gap of 6, the controls, a bottom margin of 8 and the
            // space between cards. paint() and controls() place things by the same 10 and 8, so a
            // change here needs the same change there.
            return {rowWidth, 10 + name + 6 + kButton + 8 + kGap};
        }
        const int textWidth = std::max(40, nameWidthBeside(row.adjusted(0, 0, 0, -kGap), view, option.font));
        const int name = wrappedText(nullptr, QRect(0, 0, textWidth, 0), view.title, nameFont, Qt::black, kNameLines);
        // 18 is the height of the price row and 8 the margin below it, matching card.bottom() - 26
        // in paint(). A name 36 high asks for 10 + 36 + 4 + 18 + 8 = 76; the card takes that or
        // kOrdinaryHeight, whichever is greater.
        return {rowWidth, std::max(kOrdinaryHeight, 10 + name + 4 + 18 + 8) + kGap};
    }
    // 16 + 52 is what paint() takes off for the icon and the margins: on a row 300 wide its text
    // starts at 59 and ends 8 before 299, which leaves 232, the same as 300 - 68. A different
    // width here could wrap the contents differently, and the row's height would no longer fit
    // them.
    const int width = std::max(100, rowWidth - 16 - 52);
    const int contents = view.contents.isEmpty() ? 0 : wrappedText(nullptr, QRect(0, 0, width, 0), view.contents, font(option.font, 12), Qt::black, 3);
    return {option.rect.width(), 8 + 20 + contents + 8 + kButton + 8 + kGap};
}

void CartLineDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const SaleProduct* line = CartLineModel::recordAt(index);
    if (!line)
        return;
    // The cast is not checked, so this delegate may be set only on a view whose model is a
    // CartLineModel itself, not a proxy over one.
    const auto* model = static_cast<const CartLineModel*>(index.model());
    const qreal progress = model->entryProgress(line->productId);
    // The entry slows towards its end: at progress 0.5 the ease is 1 - 0.125 = 0.875, so the row
    // is 87.5 % opaque and 0.125 x 18 = 2.25 pixels below its place. At 1 it is opaque and in
    // place.
    const qreal eased = 1 - std::pow(1 - progress, 3);
    const CartLineView view = CartLineView::of(*line, m_state);
    const bool night = isNightTheme(m_state.owner() ? m_state.owner() : option.widget);
    const QColor text = night ? QColor(Qt::white) : QColor::fromRgba(0xFF1F1F1F);
    const QColor cardFill = night ? QColor::fromRgba(0xFF2B2F36) : QColor(Qt::white);
    const QColor tint = withOpacity(text, 0.06);

    QPainter& p = *painter;
    p.save();
    p.setOpacity(eased);
    p.translate(0, (1 - eased) * 18);
    const QRect card = option.rect.adjusted(0, 0, 0, -kGap);
    const qreal dpr = p.device() ? p.device()->devicePixelRatioF() : 1.0;
    const auto drawBox = [&](const QRect& area, const QColor& fill, const QColor& border, int radius) {
        if (!area.isEmpty())
            p.drawPixmap(area.topLeft(), roundedBox(area.size(), fill, border, radius, dpr));
    };
    drawBox(card, cardFill, withOpacity(text, 0.1), 12);
    p.setRenderHint(QPainter::Antialiasing);

    const std::vector<ControlArea> areas = controls(option.rect, view, option.font);
    int textLeft = card.left() + 14;
    if (view.kind == CartLineView::Kind::ordinary) {
        drawBox(QRect(card.left() + 6, card.top() + 10, 4, card.height() - 20), kAccent, Qt::transparent, 2);
        const bool stacked = isStacked(option.rect, view, option.font);
        // Stacked, the name has the card's width; the price sits left of the controls.
        const int nameWidth = stacked ? card.width() - 14 - 8 : areas.front().rect.left() - textLeft - 8;
        const int textWidth = areas.front().rect.left() - textLeft - 8;
        // A name too long even so keeps its end (often what tells two products apart: a size, a
        // number) and loses its middle.
        wrappedText(&p, QRect(textLeft, card.top() + 10, nameWidth, 0), view.title, font(option.font, 13, QFont::Bold), text, kNameLines,
                    Qt::ElideMiddle);
        const QString amount = NumFormat::money(line->productAmount);
        // Stacked, the price row is 18 high and starts 9 above the middle of the controls, so both
        // share one centre line.
        const QRect prices = stacked ? QRect(textLeft, areas.front().rect.center().y() - 9, textWidth, 18)
                                     : QRect(textLeft, card.bottom() - 26, textWidth, 18);
        if (line->promoPrice) {
            priceRow(p, prices, {}, {}, {}, {{amount, true}, {NumFormat::money(*line->promoPrice), false}},
                     {option.font, 12, kAccent, withOpacity(text, 0.45)});
        } else {
            p.setFont(font(option.font, 12));
            p.setPen(withOpacity(text, 0.75));
            p.drawText(prices, Qt::AlignLeft | Qt::AlignVCenter, amount);
        }
    } else {
        const QRect icon(card.left() + 10, card.top() + 10, 40, 40);
        drawBox(icon, kAccent, Qt::transparent, 10);
        paintGlyph(p, QRectF(icon).adjusted(10, 10, -10, -10), Qt::white, CartLineView::Control::quantity);
        p.setPen(QPen(Qt::white, 2));
        p.drawRect(QRectF(icon).adjusted(12, 12, -12, -12));
        textLeft = icon.right() + 10;
        const int width = card.right() - 8 - textLeft;
        const int titleHeight = wrappedText(&p, QRect(textLeft, card.top() + 8, width, 0), view.title, font(option.font, 13, QFont::Bold), text, 1);
        wrappedText(&p, QRect(textLeft, card.top() + 10 + titleHeight, width, 0), view.contents, font(option.font, 12),
                    withOpacity(text, 0.7), 3);
    }
    for (const ControlArea& area : areas) {
        if (area.control == CartLineView::Control::quantity) {
            p.setFont(font(option.font, 14, QFont::Bold));
            p.setPen(text);
            p.drawText(area.rect, Qt::AlignCenter, view.quantity);
            continue;
        }
        QColor fill = tint, glyph = text;
        if (area.control == CartLineView::Control::plus) {
            fill = kAccent;
            glyph = Qt::white;
        } else if (area.control == CartLineView::Control::remove) {
            fill = withOpacity(kRed, 0.12);
            glyph = kRed;
        } else if (area.control == CartLineView::Control::editPrice) {
            fill = withOpacity(kBlue, 0.12);
            glyph = kBlue;
        }
        drawBox(area.rect, fill, Qt::transparent, 8);
        paintGlyph(p, QRectF(area.rect).adjusted(6, 6, -6, -6), glyph, area.control);
    }
    p.restore();
}

bool CartLineDelegate::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                                   const QModelIndex& index)
{
    if (event->type() != QEvent::MouseButtonRelease)
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    const SaleProduct* line = CartLineModel::recordAt(index);
    if (!line)
        return false;
    const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
    // The rectangles are computed again from the present line, as nothing is kept from painting.
    // The quantity is a control too, so a tap on the number is announced as well. A release
    // between the controls returns false and announces nothing.
    for (const ControlArea& area : controls(option.rect, CartLineView::of(*line, m_state), option.font)) {
        if (area.rect.contains(at)) {
            emit controlPressed(index.row(), area.control);
            return true;
        }
    }
    return false;
}

bool CartLineDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                                 const QModelIndex& index)
{
    const SaleProduct* line = CartLineModel::recordAt(index);
    if (event->type() != QEvent::ToolTip || !line)
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    // The tooltip gives the full title, since the painted name can have lost its middle.
    QToolTip::showText(event->globalPos(), CartLineView::of(*line, m_state).title, view);
    return true;
}

// ---- panel ------------------------------------------------------------------------------------

SellCartPanel::SellCartPanel(SellProductsScreenState& state, QPointer<PosCartManager> cartManager, const SellScreenHooks& hooks,
                             QWidget* parent)
    : QWidget(parent), m_state(state), m_cartManager(std::move(cartManager)), m_hooks(hooks)
{
    setObjectName(QStringLiteral("cartPanel"));
    build();
    m_animationTick.setInterval(16);
    connect(&m_animationTick, &QTimer::timeout, this, [this] {
        // The repaint is asked for before the check, so the tick that finds the entry over still
        // brings one last paint, at full opacity. Stopping first could leave a row slightly faded
        // and below its place.
        m_lines->viewport()->update();
        if (!m_model->isAnimating())
            m_animationTick.stop();
    });
    refresh();
}

QString SellCartPanel::countText(size_t lines)
{
    return QString::number(qulonglong(lines)) + Texts::item() + (lines >= 2 ? QStringLiteral("s") : QString());
}

void SellCartPanel::build()
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 8, 12, 8);
    column->setSpacing(8);
    m_wideHeader = buildWideHeader();
    column->addWidget(m_wideHeader);

    m_model = new CartLineModel(this);
    m_lines = new QListView;
    m_lines->setObjectName(QStringLiteral("cartLines"));
    m_lines->setModel(m_model);
    // The list owns the delegate, which keeps a reference to the state: the state has to outlive
    // the painting of this list.
    auto* delegate = new CartLineDelegate(m_state, m_lines);
    m_lines->setItemDelegate(delegate);
    m_lines->setSelectionMode(QAbstractItemView::NoSelection);
    m_lines->setFrameShape(QFrame::NoFrame);
    m_lines->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_lines->setResizeMode(QListView::Adjust); // a row's height follows the width its name has
    m_lines->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_lines->setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
    m_lines->viewport()->setAutoFillBackground(false);
    m_lines->setCursor(Qt::PointingHandCursor);
    connect(delegate, &CartLineDelegate::controlPressed, this, &SellCartPanel::onControl);
    column->addWidget(m_lines, 1);

    m_empty = styledLabel(QStringLiteral("cartEmptyLabel"), 14, QFont::Normal);
    m_empty->setAlignment(Qt::AlignCenter);
    // The list and this label have the same stretch and take the same place in turn: refresh()
    // shows the list when there are lines, and the label in the wide layout when there are none.
    column->addWidget(m_empty, 1);

    m_totals = buildTotals();
    column->addWidget(m_totals);
    m_summary = buildNarrowSummary();
    column->addWidget(m_summary);
}

QWidget* SellCartPanel::buildWideHeader()
{
    auto* header = new QWidget;
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    m_title = styledLabel(QStringLiteral("cartTitle"), 18, QFont::Bold, {}, QStringLiteral("Panier"));
    m_count = styledLabel(QStringLiteral("cartCount"), 12, QFont::DemiBold, kAccent);
    m_count->setStyleSheet(QStringLiteral("QLabel { background: rgba(220, 93, 42, 30); border-radius: 10px; padding: 2px 8px; }"));
    m_saveWide = iconButton(QStringLiteral("saveCartButton"), saveIcon(kAccent), QString());
    m_clearWide = iconButton(QStringLiteral("clearCartButton"), glyphIcon(CartLineView::Control::remove, kRed), QString());
    // A hook may be unset, so it is tested before the call. False asks for the plain save dialog;
    // the narrow layout's button passes true, for the variant that puts the cursor in the name
    // field.
    connect(m_saveWide, &QToolButton::clicked, this, [this] {
        if (m_hooks._showSaveCartDialog)
            m_hooks._showSaveCartDialog(false);
    });
    connect(m_clearWide, &QToolButton::clicked, this, &SellCartPanel::_askClear);
    row->addWidget(m_title);
    row->addWidget(m_count);
    row->addStretch(1);
    row->addWidget(m_saveWide);
    row->addWidget(m_clearWide);
    return header;
}

QWidget* SellCartPanel::buildTotals()
{
    auto* totals = new QWidget;
    totals->setObjectName(QStringLiteral("cartTotals"));
    auto* grid = new QGridLayout(totals);
    grid->setContentsMargins(0, 4, 0, 0);
    grid->setVerticalSpacing(6);
    m_totalHtLabel = styledLabel(QStringLiteral("totalHtLabel"), 13, QFont::Normal);
    m_totalHt = styledLabel(QStringLiteral("totalHtValue"), 13, QFont::DemiBold);
    m_taxesLabel = styledLabel(QStringLiteral("taxesLabel"), 13, QFont::Normal, {}, QStringLiteral("Taxes"));
    m_taxes = styledLabel(QStringLiteral("taxesValue"), 13, QFont::DemiBold);
    m_totalLabel = styledLabel(QStringLiteral("totalLabel"), 16, QFont::Bold, {}, Texts::total());
    m_total = styledLabel(QStringLiteral("totalValue"), 18, QFont::Bold, kAccent);
    const std::pair<QLabel*, QLabel*> rows[] = {{m_totalHtLabel, m_totalHt}, {m_taxesLabel, m_taxes}, {m_totalLabel, m_total}};
    int r = 0;
    for (const auto& [label, value] : rows) {
        grid->addWidget(label, r, 0);
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grid->addWidget(value, r++, 1);
    }
    m_sellWide = sellButton(QStringLiteral("sellButton"));
    connect(m_sellWide, &QPushButton::clicked, this, &SellCartPanel::_sell);
    // The loop leaves r at 3, the first free row, where the button spans both columns.
    grid->addWidget(m_sellWide, r, 0, 1, 2);
    return totals;
}

QWidget* SellCartPanel::buildNarrowSummary()
{
    auto* summary = new QWidget;
    summary->setObjectName(QStringLiteral("cartSummary"));
    auto* column = new QVBoxLayout(summary);
    column->setContentsMargins(0, 0, 0, 0);
    auto* boxWidget = new QFrame;
    boxWidget->setObjectName(QStringLiteral("cartSummaryBox"));
    boxWidget->setStyleSheet(QStringLiteral("#cartSummaryBox { border: 1px solid rgba(128, 128, 128, 60); border-radius: 12px; }"));
    auto* grid = new QGridLayout(boxWidget);
    m_productsLabel = styledLabel(QStringLiteral("productsLabel"), 12, QFont::Normal);
    m_productsValue = styledLabel(QStringLiteral("productsValue"), 12, QFont::DemiBold);
    m_narrowTaxesLabel = styledLabel(QStringLiteral("narrowTaxesLabel"), 12, QFont::Normal, {}, QStringLiteral("Taxes"));
    m_narrowTaxes = styledLabel(QStringLiteral("narrowTaxesValue"), 12, QFont::DemiBold);
    m_ttcLabel = styledLabel(QStringLiteral("totalTtcLabel"), 15, QFont::Bold);
    m_ttc = styledLabel(QStringLiteral("totalTtcValue"), 15, QFont::Bold, kAccent);
    auto* divider = new QFrame;
    divider->setFrameShape(QFrame::HLine);
    const std::pair<QWidget*, QLabel*> rows[] = {{m_productsLabel, m_productsValue}, {m_narrowTaxesLabel, m_narrowTaxes}, {divider, nullptr}, {m_ttcLabel, m_ttc}};
    int r = 0;
    for (const auto& [label, value] : rows) {
        // The pair without a value is the divider: it takes a whole row across both columns and
        // has no amount to align.
        if (!value) {
            grid->addWidget(label, r++, 0, 1, 2);
            continue;
        }
        grid->addWidget(label, r, 0);
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grid->addWidget(value, r++, 1);
    }
    column->addWidget(boxWidget);
    auto* buttons = new QHBoxLayout;
    m_sellNarrow = sellButton(QStringLiteral("sellButtonNarrow"));
    connect(m_sellNarrow, &QPushButton::clicked, this, &SellCartPanel::_sell);
    m_saveNarrow = iconButton(QStringLiteral("saveCartButtonNarrow"), saveIcon(kAccent), QString());
    connect(m_saveNarrow, &QToolButton::clicked, this, [this] {
        if (m_hooks._showSaveCartDialog)
            m_hooks._showSaveCartDialog(true);
    });
    m_deleteNarrow = iconButton(QStringLiteral("deleteCartButtonNarrow"), glyphIcon(CartLineView::Control::remove, kRed), QString());
    connect(m_deleteNarrow, &QToolButton::clicked, this, &SellCartPanel::_askClear);
    buttons->addWidget(m_sellNarrow, 1);
    buttons->addWidget(m_saveNarrow);
    buttons->addWidget(m_deleteNarrow);
    column->addLayout(buttons);
    return summary;
}

void SellCartPanel::setWide(bool wide)
{
    if (m_wide == wide)
        return;
    m_wide = wide;
    refresh();
}

void SellCartPanel::retranslate()
{
    m_saveWide->setToolTip(Texts::save());
    m_saveNarrow->setToolTip(Texts::save());
    m_title->setText(Texts::cart());
    m_clearWide->setToolTip(Texts::emptyTheCart());
    m_deleteNarrow->setToolTip(Texts::deleteText());
    m_empty->setText(Texts::emptyCart());
    m_totalHtLabel->setText(Texts::totalWOVat());
    m_ttcLabel->setText(Texts::totalWVat());
    // A seller of a register in cashier mode hands the sale over: the cashier takes the payment.
    const bool cashierModeSeller = signedInRecord() && signedInRecord()->isCashierMode.value_or(false)
                                   && signedInRecord()->tpeRole.value_or(QString()) != QLatin1String("caissier");
    QString sell = m_state.paymentProgress().isSubmitting()      ? QStringLiteral("…")
                   : m_state.paymentProgress().waitingForTaxes() ? Texts::readingTheTaxes()
                   : cashierModeSeller        ? Texts::confirmSale()
                                              : Texts::sell();
    QString sellTip;
    // This cart's earlier sale may have been recorded: pressing looks it up, and sends nothing
    // while it stays unknown.
    if (const std::optional<UnsettledWrite> checking = m_state._unsettledSaleOfActiveCart(); checking && !m_state.paymentProgress().isSubmitting()) {
        const UnsettledWrites& record = m_state.unsettledRecord();
        const QString until = settleMomentText(record.settleDeadline(*checking));
        sell = Texts::checkingUntil() + until;
        sellTip = unsettledWriteNotice(*checking, record);
    }
    // Both buttons get the texts whichever layout is shown. An empty tip clears the one left by an
    // earlier unsettled sale.
    for (QPushButton* button : {m_sellWide, m_sellNarrow}) {
        button->setText(sell);
        button->setToolTip(sellTip);
    }
}

void SellCartPanel::refresh()
{
    if (!m_cartManager)
        return;
    const PosCartNotifier& cart = m_cartManager->activeCart();
    const bool hasLines = !cart.products().empty();
    // Read before setLines() replaces the records; afterwards the size comparison below would
    // always hold.
    const size_t before = m_model->records().size();
    m_model->setLines(cart.products());
    if (m_model->isAnimating() && m_model->records().size() >= before)
        m_animationTick.start();
    retranslate();

    m_wideHeader->setVisible(m_wide);
    m_count->setVisible(hasLines);
    m_saveWide->setVisible(hasLines);
    m_clearWide->setVisible(hasLines);
    m_clearWide->setEnabled(!m_state.printerSheet().shown());
    m_count->setText(countText(cart.products().size()));
    m_empty->setVisible(m_wide && !hasLines);
    m_lines->setVisible(hasLines);

    // Without a tax list no total is shown: the taxes say they are being read, or were not.
    const PosTaxes& known = PosTaxes::instance();
    const double taxes = cart.taxes();
    // Three cases: with the tax list known, the amount; without it, "being read" while a reading
    // runs or a sale waits for it; otherwise "not read".
    const QString taxesText = known.appliedTaxes()             ? NumFormat::money(taxes)
                              : known.isReading() || m_state.paymentProgress().waitingForTaxes() ? Texts::beingRead()
                                                                 : Texts::notRead2();
    // With 1000 in the cart and taxes of 50 the total reads 1050. Without the tax list a dash
    // takes its place, as the sum without taxes could be too low.
    const QString totalText = known.appliedTaxes() ? NumFormat::money(cart.totalPrice() + taxes) : QStringLiteral("—");
    m_totals->setVisible(m_wide && hasLines);
    m_totalHt->setText(NumFormat::money(cart.totalPrice()));
    // A known tax of zero hides the row in the wide layout; an unknown one keeps it, so the seller
    // sees why the total is a dash. The narrow summary keeps its taxes row in both cases.
    m_taxesLabel->setVisible(taxes > 0 || !known.appliedTaxes());
    m_taxes->setVisible(taxes > 0 || !known.appliedTaxes());
    m_taxes->setText(taxesText);
    m_total->setText(totalText);

    m_summary->setVisible(!m_wide && hasLines);
    m_productsLabel->setText(Texts::products4() + QString::number(cart.itemsCount()) + QStringLiteral(")"));
    m_productsValue->setText(NumFormat::money(cart.totalPrice()));
    m_narrowTaxes->setText(taxesText);
    m_ttc->setText(totalText);
    m_sellNarrow->setEnabled(!m_state.paymentProgress().isSubmitting());
}

void SellCartPanel::_sell()
{
    // A sale under way, or its payment step, keeps the amounts it was shown.
    const SellPaymentProgress& progress = m_state.paymentProgress();
    // Presses during any of these are dropped, not queued. The call from sellOnceTaxesKnown()
    // meets the same test, so the wait for taxes must be over by then.
    if (!m_cartManager || progress.waitingForTaxes() || progress.isSubmitting() || progress.isPaymentDialogOpen())
        return;
    m_state._readAgainWhatFailed();
    const PosCartNotifier& cart = m_cartManager->activeCart();
    // No total is shown, nor sold, without the shop's taxes: the sale waits for them.
    if (!m_state._showSale(cart)) {
        // The press is not lost: once the taxes are known, sellOnceTaxesKnown() calls _sell()
        // again, which starts from the top with the cart as it is then.
        unawaited(sellOnceTaxesKnown());
        return;
    }
    // Taken from the sale in progress after _showSale() has accepted the cart. The customer
    // display and the payment step are given this one figure, so they cannot differ.
    const double total = m_state.saleInProgress().totalAmount();
    m_state.setState([this] {
        // Only the card of the customer picked: none is left over from a customer no longer there.
        m_state.saleInProgress().offerCustomerCard();
    });
    m_state.customerDisplay().showCartTotal(total);
    if (m_hooks._setPaymentMethod)
        m_hooks._setPaymentMethod(total);
}

QCoro::Task<> SellCartPanel::sellOnceTaxesKnown()
{
    // The panel can be destroyed while the coroutine is suspended, so this guard is tested after
    // each co_await before a member is touched.
    QPointer<SellCartPanel> self(this);
    const bool known = co_await m_state._waitForTaxes();
    if (!self)
        co_return;
    // Known taxes and a "read again" answer both lead back into _sell(), not past it: its guards
    // and _showSale() run again. If the taxes are still not known, _sell() starts a new wait, so
    // the question can come up again until the seller cancels.
    if (known) {
        _sell();
        co_return;
    }
    auto* box = new AlertDialogBox(Texts::taxesNotRead(),
                                   Texts::theShopSTaxesCouldNot());
    box->setObjectName(QStringLiteral("taxesNotReadDialog"));
    QPushButton* cancel = box->addAction(Texts::cancel(), QStringLiteral("taxesNotReadCancel"));
    QPushButton* again = box->addAction(Texts::readAgain(), QStringLiteral("taxesReadAgain"));
    const bool readAgain = co_await askYesOrNo(Navigator::of(this), box, cancel, again);
    if (self && readAgain)
        _sell();
}

void SellCartPanel::_askClear()
{
    if (!m_cartManager)
        return;
    // With no lines there is nothing to lose, so the default cart is made active without a
    // question.
    if (m_cartManager->activeCart().products().empty()) {
        m_cartManager->setDefaultAsActive();
        return;
    }
    // The manager can be gone by the time the seller answers, so the callback holds a guarded
    // pointer of its own and uses nothing of the panel.
    QPointer<PosCartManager> manager = m_cartManager;
    unawaited(yesDialog(this, Texts::confirmRemoval(), std::nullopt, [manager] {
        if (manager)
            manager->setDefaultAsActive();
    }));
}

void SellCartPanel::onControl(int row, CartLineView::Control control)
{
    if (!m_cartManager)
        return;
    PosCartNotifier& cart = m_cartManager->activeCart();
    // The row comes from the painted list, which can be behind the cart until the next refresh(),
    // so it is checked against the cart's present lines.
    if (row < 0 || row >= int(cart.products().size()))
        return;
    // A copy, not a reference: changing the cart may move or drop the stored line, and the remove
    // callback needs the line as it was when tapped.
    const SaleProduct line = cart.products()[size_t(row)];
    const CartLineView view = CartLineView::of(line, m_state);
    switch (control) {
    case CartLineView::Control::plus:
        cart.addQuantity(row, line.quantity);
        break;
    case CartLineView::Control::minus:
        cart.removeQuantity(row, line.quantity);
        break;
    case CartLineView::Control::quantity:
        if (m_hooks._showEditDecimalQuantityDialog) {
            // The product stays empty when the catalogue does not hold the id; the hook is called
            // all the same, with the row.
            std::optional<ProductModel> product;
            for (const ProductModel& p : PosCatalogue::instance().products())
                if (p.productId == line.productId) {
                    product = p;
                    break;
                }
            m_hooks._showEditDecimalQuantityDialog(row, product);
        }
        break;
    case CartLineView::Control::editPrice:
        if (m_hooks._showEditPriceDialog && view.minimumPrice)
            m_hooks._showEditPriceDialog(row, *view.minimumPrice);
        break;
    case CartLineView::Control::remove: {
        QPointer<PosCartManager> manager = m_cartManager;
        QPointer<SellProductsScreenState> state = &m_state;
        // The tapped line itself: a refill and a deposit line of one container share a product id.
        unawaited(yesDialog(this, Texts::confirmRemoval(), std::nullopt,
                            [manager, state, row, line] {
            if (!manager)
                return;
            PosCartNotifier& active = manager->activeCart();
            const std::vector<SaleProduct>& lines = active.products();
            // The row is tried first, then the first equal line anywhere. If the line tapped at
            // row 2 has moved to row 1 while the question was open, row 2 does not match and the
            // search finds 1. When no line equals the tapped one any more, index stays -1 and
            // nothing is removed.
            int index = row < int(lines.size()) && lines[size_t(row)] == line ? row : -1;
            for (size_t i = 0; index < 0 && i < lines.size(); ++i)
                if (lines[i] == line)
                    index = int(i);
            if (index < 0)
                return;
            active.removeProduct(index);
            // Package details are looked up by product id, not by line. They are forgotten after
            // the removal, and only when no other line has the id; dropping them sooner would make
            // a remaining package line show as an ordinary one in CartLineView::of().
            const bool idStillInCart = std::any_of(active.products().begin(), active.products().end(),
                                                   [&line](const SaleProduct& other) { return other.productId == line.productId; });
            if (state && !idStillInCart)
                state->saleInProgress().forgetPackageDetails(line.productId);
            if (state)
                state->setState();
        }));
        break;
    }
    }
}
