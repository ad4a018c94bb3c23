/*
 * Draws a transaction row directly with QPainter, using the texts the model gives for its own
 * roles. paint() lays down the hover tint and the divider first, then the text lines from top to
 * bottom, moving y on after each. All rows have one fixed height, and the text block is centred in
 * it.
 */
#include "app/presentation/screens/history/transaction_row_delegate.h"

#include "app/config/app_colors.h"
#include "app/config/app_localizations.h"
#include "app/config/app_texts.h"
#include "app/presentation/screens/history/transaction_list_model.h"

#include <QPainter>

namespace {

constexpr int kPadding = 16;

// The font is taken by value, so the view's own font stays unchanged and its family is kept.
QFont sized(QFont font, int pixelSize, QFont::Weight weight)
{
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    return font;
}

} // namespace

QSize TransactionRowDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const
{
    // The width can be 0, because a vertical QListView stretches its rows to the viewport.
    return QSize(0, kRowHeight);
}

void TransactionRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // The view paints its rows with one painter, so the pen and font set here must be undone at
    // the end.
    painter->save();
    const QRect row = option.rect;
    const QColor text = option.palette.color(QPalette::Text);
    if (option.state & QStyle::State_MouseOver)
        painter->fillRect(row, QColor(appColor.red(), appColor.green(), appColor.blue(), 14));
    QColor divider = text;
    divider.setAlphaF(0.15f);
    // QRect::bottom() is the last pixel line inside the row: for top 0 and height 76 it is 75, so
    // the divider does not reach into the next row.
    painter->fillRect(QRect(row.left(), row.bottom(), row.width(), 1), divider);

    const QString title = index.data(TransactionListModel::TitleRole).toString();
    const QFont titleFont = sized(option.font, 15, QFont::DemiBold);
    const QFont lineFont = sized(option.font, 13, QFont::Normal);
    const QFont boldFont = sized(option.font, 13, QFont::Bold);
    const QFontMetrics titleMetrics(titleFont);
    const QFontMetrics lineMetrics(lineFont);
    // A row 360 wide leaves 328 for text; the floor of 40 keeps the width positive in a very
    // narrow list.
    const int width = std::max(40, row.width() - 2 * kPadding);
    const int block = (title.isEmpty() ? 0 : titleMetrics.height() + 4) + 2 * lineMetrics.height() + 2;
    int y = row.top() + (row.height() - block) / 2;
    const int left = row.left() + kPadding;
    painter->setPen(text);
    if (!title.isEmpty()) {
        painter->setFont(titleFont);
        painter->drawText(QRect(left, y, width, titleMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                          titleMetrics.elidedText(title, Qt::ElideRight, width));
        y += titleMetrics.height() + 4;
    }
    QColor secondary = text;
    secondary.setAlphaF(0.7f);
    painter->setFont(lineFont);
    painter->setPen(secondary);
    const QString when = Texts::date() + index.data(TransactionListModel::WhenRole).toString();
    painter->drawText(QRect(left, y, width, lineMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                      lineMetrics.elidedText(when, Qt::ElideRight, width));
    y += lineMetrics.height() + 2;
    const QString label = Texts::amount();
    painter->drawText(QRect(left, y, width, lineMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter, label);
    painter->setFont(boldFont);
    painter->setPen(text);
    // The label is measured with the regular font it was drawn in, plus a space, so that the bold
    // amount starts right after it.
    const int amountLeft = left + lineMetrics.horizontalAdvance(label + QLatin1Char(' '));
    painter->drawText(QRect(amountLeft, y, std::max(0, left + width - amountLeft), lineMetrics.height()),
                      Qt::AlignLeft | Qt::AlignVCenter, index.data(TransactionListModel::AmountRole).toString() + QLatin1Char(' '));
    painter->restore();
}
