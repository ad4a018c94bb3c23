/*
 * Paints a sale's row by hand and turns mouse releases on it into signals. The layout comes from
 * the row's rectangle: badge and retry button are placed from the right edge, the symbol from the
 * left, and the texts are elided to the space between. The button is no widget: painting and click
 * test both use retryButtonRect() and the same status role, so what is drawn is what answers.
 */
#include "app/presentation/screens/history/sale_row_delegate.h"

#include "app/config/app_colors.h"
#include "app/config/app_localizations.h"
#include "app/config/app_texts.h"
#include "app/presentation/screens/history/sale_list_model.h"
#include "app/utils/sale_status_label.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace {

constexpr int kPadding = 16;
constexpr int kIconSide = 44;
constexpr int kBadgeHeight = 24;
constexpr int kRetryWidth = 104;
constexpr int kRetryHeight = 26;
QString saleRowRetryText()
{
    return Texts::retry();
}

// Sizes are in pixels, like the row's fixed height, while the family stays that of the view's
// font. The font is taken by value, so the caller's is left as it was.
QFont sizedFont(QFont font, int pixelSize, QFont::Weight weight)
{
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    return font;
}

// Leaves its own pen and brush on the painter, so what is drawn next must set both.
void paintReceiptSymbol(QPainter& painter, const QRectF& disc)
{
    painter.setPen(Qt::NoPen);
    painter.setBrush(appColorSurface);
    painter.drawEllipse(disc);
    const QRectF paper = QRectF(disc.center() - QPointF(8, 10), QSizeF(16, 20));
    QPainterPath path;
    path.moveTo(paper.topLeft());
    path.lineTo(paper.topRight());
    path.lineTo(paper.bottomRight());
    // The torn lower edge, from the right corner to the left in steps of 4 pixels (16 / 4): the
    // points at 4 and 12 are raised by 3, those at 8 and 16 lie on the bottom. The last is the
    // left corner, from which closing the path draws the left side.
    for (int i = 1; i <= 4; ++i)
        path.lineTo(paper.right() - i * paper.width() / 4, paper.bottom() - (i % 2 ? 3 : 0));
    path.closeSubpath();
    painter.setPen(QPen(appColor, 1.6));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(path);
    // Lines at 5, 9.5 and 14 pixels from the top, clear of the torn edge, whose highest points are
    // at 17.
    for (int i = 0; i < 3; ++i) {
        const qreal y = paper.top() + 5 + i * 4.5;
        painter.drawLine(QPointF(paper.left() + 4, y), QPointF(paper.right() - 4, y));
    }
}

void paintSyncSymbol(QPainter& painter, const QRectF& box, const QColor& color)
{
    painter.setPen(QPen(color, 1.5, Qt::SolidLine, Qt::RoundCap));
    painter.setBrush(Qt::NoBrush);
    const QRectF ring = box.adjusted(1.5, 1.5, -1.5, -1.5);
    // Qt counts arcs in sixteenths of a degree, counter-clockwise from three o'clock. The two arcs
    // cover 30 to 180 and 210 to 360 degrees, which leaves two gaps of 30; the second ends at
    // three o'clock, where the arrow head is drawn.
    painter.drawArc(ring, 30 * 16, 150 * 16);
    painter.drawArc(ring, 210 * 16, 150 * 16);
    const QPointF tip(ring.right(), ring.center().y());
    painter.drawLine(tip, tip + QPointF(-3, -3));
    painter.drawLine(tip, tip + QPointF(2.5, -3.5));
}

// The badge is as wide as its text plus 10 pixels on each side, and grows to the left, its right
// edge being fixed.
QRect badgeRect(const QRect& row, int textWidth, bool withRetry)
{
    const int width = textWidth + 20;
    // With a button, badge, gap and button are centred as one block: 24 + 6 + 26 = 56, so in a row
    // of 84 the badge starts at 14. Alone it starts at 30. retryButtonRect() repeats the first
    // sum, so the two must change together.
    const int top = withRetry ? row.top() + (row.height() - kBadgeHeight - 6 - kRetryHeight) / 2
                              : row.top() + (row.height() - kBadgeHeight) / 2;
    return QRect(row.right() - kPadding - width, top, width, kBadgeHeight);
}

} // namespace

QSize SaleRowDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const
{
    // No width of its own: the list stretches each row to its viewport, which follows the window
    // (a width taken from the view at first layout stayed when the window got narrower).
    return QSize(0, kRowHeight);
}

QRect SaleRowDelegate::retryButtonRect(const QRect& row)
{
    // In a row of 84 the button starts at 14 + 24 + 6 = 44 and takes 26, which leaves 14 below it,
    // as above the badge.
    const int top = row.top() + (row.height() - kBadgeHeight - 6 - kRetryHeight) / 2 + kBadgeHeight + 6;
    return QRect(row.right() - kPadding - kRetryWidth, top, kRetryWidth, kRetryHeight);
}

void SaleRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // The view's painter goes on to other rows, so the pen, brush, font and antialiasing set here
    // are undone by restore() at the end; a return added in between would skip it.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QRect row = option.rect;
    const QPalette& palette = option.palette;
    if (option.state & QStyle::State_MouseOver)
        painter->fillRect(row, QColor(appColor.red(), appColor.green(), appColor.blue(), 14));

    const auto status = SaleDisplayStatus(index.data(SaleListModel::StatusRole).toInt());
    const bool withRetry = status == SaleDisplayStatus::notSynced;
    const QString statusText = saleStatusLabel(status);
    const QColor statusColor = saleStatusColor(status);
    const QFont badgeFont = sizedFont(option.font, 11, QFont::Bold);
    // Measured with the font the badge is drawn in, since the label's length varies with the
    // status.
    const QRect badge = badgeRect(row, QFontMetrics(badgeFont).horizontalAdvance(statusText), withRetry);

    paintReceiptSymbol(*painter, QRectF(row.left() + kPadding, row.top() + (row.height() - kIconSide) / 2.0, kIconSide, kIconSide));

    const int textLeft = row.left() + kPadding + kIconSide + 14;
    // The texts stop 12 pixels before whichever of badge and button reaches further left. In a row
    // 400 wide with a badge text of 60, the badge starts at 303 and the button at 279, so from 74
    // the texts get 279 - 12 - 74 = 193. The floor of 40 keeps the width positive in a very narrow
    // row.
    const int textWidth = std::max(40, std::min(badge.left(), withRetry ? retryButtonRect(row).left() : badge.left()) - 12 - textLeft);
    const QFont titleFont = sizedFont(option.font, 15, QFont::DemiBold);
    const QFont lineFont = sizedFont(option.font, 13, QFont::Normal);
    const QColor text = palette.color(QPalette::Text);
    QColor secondary = text;
    secondary.setAlphaF(0.66f);

    const QFontMetrics titleMetrics(titleFont);
    const QFontMetrics lineMetrics(lineFont);
    // Title, a gap of 4, then two lines with a gap of 2 between them, centred as a block; the
    // steps of y below must add the same gaps.
    const int block = titleMetrics.height() + 4 + 2 * lineMetrics.height() + 2;
    int y = row.top() + (row.height() - block) / 2;
    painter->setFont(titleFont);
    painter->setPen(text);
    painter->drawText(QRect(textLeft, y, textWidth, titleMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                      titleMetrics.elidedText(index.data(SaleListModel::TitleRole).toString(), Qt::ElideRight, textWidth));
    y += titleMetrics.height() + 4;
    painter->setFont(lineFont);
    painter->setPen(secondary);
    painter->drawText(QRect(textLeft, y, textWidth, lineMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                      lineMetrics.elidedText(index.data(SaleListModel::WhenRole).toString(), Qt::ElideRight, textWidth));
    y += lineMetrics.height() + 2;
    QString amount = index.data(SaleListModel::AmountRole).toString();
    const QString payment = index.data(SaleListModel::PaymentRole).toString();
    if (!payment.isEmpty())
        amount += QStringLiteral("  •  ") + payment;
    if (m_boldAmount) {
        painter->setFont(sizedFont(option.font, 13, QFont::Bold));
        painter->setPen(text);
    }
    // Elided with the metrics of the font now on the painter, which may be the bold one: bold text
    // is wider, and lineMetrics would cut it too late.
    painter->drawText(QRect(textLeft, y, textWidth, lineMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                      QFontMetrics(painter->font()).elidedText(amount, Qt::ElideRight, textWidth));

    QColor tint = statusColor;
    tint.setAlphaF(0.12f);
    painter->setPen(Qt::NoPen);
    painter->setBrush(tint);
    painter->drawRoundedRect(badge, 12, 12);
    painter->setFont(badgeFont);
    painter->setPen(statusColor);
    painter->drawText(badge, Qt::AlignCenter, statusText);

    if (withRetry) {
        const QRect button = retryButtonRect(row);
        painter->setPen(QPen(appColor, 1));
        painter->setBrush(Qt::NoBrush);
        // The half-pixel inset puts the 1-pixel outline on whole pixels, inside the button, so
        // antialiasing does not blur its straight sides. The radius of 13 is half the height, for
        // round ends.
        painter->drawRoundedRect(QRectF(button).adjusted(0.5, 0.5, -0.5, -0.5), 13, 13);
        paintSyncSymbol(*painter, QRectF(button.left() + 10, button.center().y() - 6, 12, 12), appColor);
        painter->setFont(sizedFont(option.font, 12, QFont::DemiBold));
        painter->setPen(appColor);
        // The symbol takes pixels 10 to 22 of the button, so text from 26 leaves a gap of 4.
        painter->drawText(button.adjusted(26, 0, -6, 0), Qt::AlignVCenter | Qt::AlignLeft, saleRowRetryText());
    }

    QColor divider = text;
    divider.setAlphaF(0.10f);
    painter->setPen(QPen(divider, 1));
    painter->drawLine(QPointF(textLeft, row.bottom() + 0.5), QPointF(row.right() - kPadding, row.bottom() + 0.5));
    painter->restore();
}

// Acts on the release of the left button; returning true tells the view the event is dealt with.
// Events other than a release go to the base class, and a release of another button is left
// unhandled.
bool SaleRowDelegate::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                                  const QModelIndex& index)
{
    if (event->type() != QEvent::MouseButtonRelease)
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() != Qt::LeftButton)
        return false;
    const auto status = SaleDisplayStatus(index.data(SaleListModel::StatusRole).toInt());
    // Both the mouse position and option.rect are in the viewport's coordinates, so they compare
    // directly. The status is tested too, because on a row without the button the same area must
    // open the sale.
    if (status == SaleDisplayStatus::notSynced && retryButtonRect(option.rect).contains(mouse->position().toPoint()))
        emit retryClicked(index);
    else
        emit openClicked(index);
    return true;
}
