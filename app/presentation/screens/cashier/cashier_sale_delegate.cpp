/*
 * Paints each sale of the desk as a card and turns a mouse release on it into a cash-in or a
 * details signal. Painting and hit testing both go through cardRect and buttonRect, so the button
 * that is drawn and the one that answers are the same rectangle, while sizeHint reserves the
 * height that cardHeight computes. The cash-in state is pushed in from outside and read at the
 * next paint or click; the setters do not repaint, so the view has to be updated after them.
 */
#include "app/presentation/screens/cashier/cashier_sale_delegate.h"

#include "app/config/app_localizations.h"
#include "app/config/app_texts.h"
#include "app/data/writes/write_notices.h"
#include "app/presentation/components/active_theme.h"
#include "app/presentation/custom_painters/shell_icons.h"
#include "app/presentation/screens/cashier/cashier_sale_texts.h"
#include "app/utils/locale_format.h"
#include "app/utils/num_format.h"

#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

using namespace CashierSaleTexts;

namespace {

// Sizes in pixels. cardHeight adds up the padding, header, row and footer heights that paint lays
// out, so a change to the layout must be made in both.
constexpr int kPad = 14;
constexpr int kHeader = 46;
constexpr int kInfoRow = 22;
constexpr int kFooter = 46;
constexpr int kButtonWidth = 130;
constexpr int kButtonHeight = 38;
constexpr int kMaxCardWidth = 900;

// The plain text of a sale, given to the list model as its text function.
QString saleText(const CashierSaleItem& sale)
{
    return cardTitle(sale) + QStringLiteral(", ") + NumFormat::money(sale.totalAmount.toDouble());
}

// Works on a copy, so the view's own font keeps its size and weight.
QFont sized(QFont font, int pixels, QFont::Weight weight)
{
    font.setPixelSize(pixels);
    font.setWeight(weight);
    return font;
}

} // namespace

// The leading FF is the alpha: both colours are opaque, and paint gets its lighter tints by
// lowering the alpha of copies.
const QColor CashierSaleDelegate::kCashedIn = QColor::fromRgba(0xFF2E9D4E);
const QColor CashierSaleDelegate::kPending = QColor::fromRgba(0xFFEF8A17);

CashierSaleListModel::CashierSaleListModel(QObject* parent) : RecordListModel<CashierSaleItem>(&saleText, parent) {}

// Gives one to three rows, and their number sets the card's height. A missing seller still gets a
// row, showing "-", while a missing cashier or date drops its row.
std::vector<std::pair<QString, QString>> CashierSaleDelegate::infoRows(const CashierSaleItem& sale)
{
    std::vector<std::pair<QString, QString>> rows{{Texts::seller(), sale.sellerName.value_or(QStringLiteral("-"))}};
    if (sale.isCashedIn && sale.cashierName)
        rows.emplace_back(Texts::cashier(), *sale.cashierName);
    if (sale.isCashedIn && sale.cashedInDate)
        rows.emplace_back(Texts::cashedInOn(), _date(sale.cashedInDate));
    return rows;
}

// The 9 is the room around the divider, 4 above and 5 below. A pending sale with one row needs 28
// + 46 + 9 + 22 + 46 = 151; a cashed-in one with three rows needs 195.
int CashierSaleDelegate::cardHeight(const CashierSaleItem& sale)
{
    return 2 * kPad + kHeader + 9 + int(infoRows(sale).size()) * kInfoRow + kFooter;
}

// A row 600 wide gives a card of 568 with 16 on either side; a row 1000 wide is held to 900 and
// centred with 50 on either side. Half the spacing goes above the card and half below, which
// leaves exactly cardHeight when the row has the height from sizeHint.
QRect CashierSaleDelegate::cardRect(const QRect& row)
{
    const int width = std::min(row.width() - 32, kMaxCardWidth);
    return QRect(row.left() + (row.width() - width) / 2, row.top() + kSpacing / 2, width, row.height() - kSpacing);
}

// QRect::right() and bottom() are the last pixels inside the card, so 15 pixels, not 14, stay free
// beyond the button on those two sides.
QRect CashierSaleDelegate::buttonRect(const QRect& card)
{
    return QRect(card.right() - kPad - kButtonWidth, card.bottom() - kPad - kButtonHeight, kButtonWidth, kButtonHeight);
}

QString CashierSaleDelegate::beingCheckedText(const QDateTime& until)
{
    const QString time = settleMomentText(until);
    return Texts::beingCheckedUntil().arg(time);
}

// The busy flag holds back the button of every pending card, while the id singles out the one that
// shows the spinner.
void CashierSaleDelegate::setCashInState(bool busy, std::optional<QString> processingSaleId)
{
    m_busy = busy;
    m_processingSaleId = std::move(processingSaleId);
}

// An empty m_processingSaleId differs from any id, so that test passes when no sale is under way.
bool CashierSaleDelegate::cashInEnabled(const CashierSaleItem& sale) const
{
    return !sale.isCashedIn && !m_busy && m_processingSaleId != sale.saleId && !m_beingChecked.contains(sale.saleId);
}

QSize CashierSaleDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const CashierSaleItem* sale = CashierSaleListModel::recordAt(index);
    // A row without a record still takes the spacing, 12 pixels.
    return QSize(option.rect.width(), (sale ? cardHeight(*sale) : 0) + kSpacing);
}

void CashierSaleDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const CashierSaleItem* sale = CashierSaleListModel::recordAt(index);
    if (!sale)
        return;
    // The view uses the same painter for its other rows, so the pen, brush, font and render hint
    // set below are undone by the restore at the end.
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    const QRect card = cardRect(option.rect);
    const QColor accent = sale->isCashedIn ? kCashedIn : kPending;
    const QColor text = activeTheme().colorScheme.onSurface;
    QColor faded = text;
    faded.setAlphaF(0.65);

    QColor surface = activeTheme().colorScheme.surfaceContainerLowest;
    // Hovering darkens a light surface and lightens a dark one, so it shows on both kinds of
    // theme.
    if (option.state.testFlag(QStyle::State_MouseOver))
        surface = surface.lightness() > 128 ? surface.darker(104) : surface.lighter(115);
    QColor border = accent;
    border.setAlphaF(0.45);
    p->setPen(QPen(border, 1.2));
    p->setBrush(surface);
    p->drawRoundedRect(QRectF(card).adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);

    // Header: icon, reference and date, status pill.
    const QRect icon(card.left() + kPad, card.top() + kPad + 3, 40, 40);
    QColor tint = accent;
    tint.setAlphaF(0.16);
    p->setPen(Qt::NoPen);
    p->setBrush(tint);
    p->drawEllipse(icon);
    paintShellIcon(*p, ShellIcon::receipt, QRectF(icon).adjusted(9, 9, -9, -9), accent);

    const QString badge = sale->isCashedIn ? Texts::cashedIn() : Texts::pending();
    const QFont badgeFont = sized(option.font, 12, QFont::DemiBold);
    // The pill is measured from its text, whose length changes with the language, plus 10 pixels
    // at each end.
    const int badgeWidth = QFontMetrics(badgeFont).horizontalAdvance(badge) + 20;
    const QRect pill(card.right() - kPad - badgeWidth, card.top() + kPad + 10, badgeWidth, 26);
    p->setBrush(tint);
    p->drawRoundedRect(pill, 13, 13);
    p->setFont(badgeFont);
    p->setPen(accent);
    p->drawText(pill, Qt::AlignCenter, badge);

    const int textLeft = icon.right() + 12;
    // The title and the date get what is left between the icon and the pill; a title that is too
    // long ends in an ellipsis and does not run under the pill.
    const int textWidth = pill.left() - 10 - textLeft;
    const QFont title = sized(option.font, 15, QFont::Bold);
    p->setFont(title);
    p->setPen(text);
    p->drawText(QRect(textLeft, card.top() + kPad, textWidth, 24), Qt::AlignLeft | Qt::AlignVCenter,
                QFontMetrics(title).elidedText(cardTitle(*sale), Qt::ElideRight, textWidth));
    p->setFont(sized(option.font, 12, QFont::Normal));
    p->setPen(faded);
    p->drawText(QRect(textLeft, card.top() + kPad + 24, textWidth, 20), Qt::AlignLeft | Qt::AlignVCenter, _date(sale->date));

    // Divider and information rows.
    int y = card.top() + kPad + kHeader + 4;
    QColor divider = text;
    divider.setAlphaF(0.12);
    p->setPen(divider);
    p->drawLine(card.left() + kPad, y, card.right() - kPad, y);
    y += 5;
    const QFont infoFont = sized(option.font, 13, QFont::Normal);
    p->setFont(infoFont);
    for (const auto& [label, value] : infoRows(*sale)) {
        const QRect line(card.left() + kPad, y, card.width() - 2 * kPad, kInfoRow);
        paintShellIcon(*p, ShellIcon::receipt, QRectF(line.left(), line.top() + 4, 14, 14), faded);
        p->setPen(faded);
        // The text starts 20 pixels in, past the small icon, so the width it is cut to is 20 less
        // as well.
        p->drawText(line.adjusted(20, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                    QFontMetrics(infoFont).elidedText(label + QStringLiteral(" : ") + value, Qt::ElideRight, line.width() - 20));
        y += kInfoRow;
    }

    // Footer: total and the button.
    const QRect button = buttonRect(card);
    p->setFont(sized(option.font, 12, QFont::Normal));
    p->setPen(faded);
    p->drawText(QRect(card.left() + kPad, button.top() - 2, 200, 18), Qt::AlignLeft | Qt::AlignVCenter, Texts::total());
    p->setFont(sized(option.font, 17, QFont::Bold));
    p->setPen(text);
    // The width stops one padding short of the button: on a card 600 wide the button starts at 455
    // and the total may run from 14 to 441.
    p->drawText(QRect(card.left() + kPad, button.top() + 16, button.left() - card.left() - 2 * kPad, 24),
                Qt::AlignLeft | Qt::AlignVCenter, NumFormat::money(sale->totalAmount.toDouble()));

    p->setFont(sized(option.font, 14, QFont::DemiBold));
    if (sale->isCashedIn) {
        p->setPen(QPen(accent, 1.4));
        p->setBrush(Qt::NoBrush);
        // The outlined button is only drawn: a click on it takes the same path as a click
        // elsewhere on the card.
        p->drawRoundedRect(QRectF(button).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
        p->drawText(button, Qt::AlignCenter, Texts::details());
    } else {
        const bool enabled = cashInEnabled(*sale);
        // Held, the button is a tint of the accent with the accent's text: white on a faded fill
        // cannot be read on the day theme.
        QColor fill = accent;
        if (!enabled)
            fill.setAlphaF(0.18);
        const QColor label = enabled ? QColor(Qt::white) : accent;
        p->setPen(Qt::NoPen);
        p->setBrush(fill);
        p->drawRoundedRect(button, 10, 10);
        const QRect mark(button.left() + 14, button.center().y() - 8, 16, 16);
        p->setPen(label);
        // The sale under way comes first: if it is also being checked, it shows the spinner and
        // not the time.
        if (const auto checked = m_beingChecked.constFind(sale->saleId);
            checked != m_beingChecked.cend() && m_processingSaleId != sale->saleId) {
            // A smaller font, so that a text on two lines fits in the 38 pixels of the button.
            p->setFont(sized(option.font, 11, QFont::DemiBold));
            p->drawText(button.adjusted(4, 0, -4, 0), Qt::AlignCenter, beingCheckedText(*checked));
        } else {
            if (m_processingSaleId == sale->saleId) {
                p->setPen(QPen(Qt::white, 2.2, Qt::SolidLine, Qt::RoundCap));
                // Qt counts arcs in sixteenths of a degree, anticlockwise from three o'clock. The
                // arc starts at the top and each step takes off 30 degrees, so it turns clockwise
                // and is back after 12 steps; step 1 starts at 60 * 16 = 960. The 270 degrees
                // drawn leave a quarter open, which makes the turning visible.
                p->drawArc(mark, (90 - 30 * m_spinStep) * 16, 270 * 16);
            } else {
                paintShellIcon(*p, ShellIcon::pointOfSale, mark, label);
            }
            p->setPen(label);
            p->drawText(button.adjusted(26, 0, 0, 0), Qt::AlignCenter, Texts::cashIn());
        }
    }
    p->restore();
}

// Acts on the release alone; false means that the event was not used here.
bool CashierSaleDelegate::editorEvent(QEvent* event, QAbstractItemModel*, const QStyleOptionViewItem& option, const QModelIndex& index)
{
    if (event->type() != QEvent::MouseButtonRelease)
        return false;
    const CashierSaleItem* sale = CashierSaleListModel::recordAt(index);
    if (!sale)
        return false;
    const QRect card = cardRect(option.rect);
    const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
    // The margins and the gap between two cards belong to the row but not to the card, so a click
    // there does nothing.
    if (!card.contains(at))
        return false;
    if (buttonRect(card).contains(at) && !sale->isCashedIn) {
        // cashInEnabled is false for a sale being checked, so the second half lets its press
        // through, provided that no cash-in is being prepared and this sale is not the one under
        // way.
        if (cashInEnabled(*sale) || (!m_busy && m_processingSaleId != sale->saleId && isBeingChecked(sale->saleId)))
            emit cashInPressed(*sale);
        // A press on a held button is used up here without a signal, so it does not open the
        // details by accident.
        return true;
    }
    emit detailsPressed(*sale);
    return true;
}
