/*
 * Draws one finance operation and tells the list how tall its row is. paint() places the badge at
 * the left and the amount at the right, then cuts the texts to the space left between them.
 * sizeHint() and paint() must agree on the line heights and on which lines exist: both take an
 * empty description or location as no line.
 */
#include "app/presentation/screens/history/finance_row_delegate.h"

#include "app/presentation/screens/history/finance_list_model.h"

#include <QPainter>

namespace {

constexpr int kPadding = 16;
constexpr int kBadgeSide = 40;
constexpr int kTitleLine = 22;
constexpr int kLine = 18;
const QColor kRevenueGreen = QColor::fromRgba(0xFF2E7D32);
const QColor kExpenseRed = QColor::fromRgba(0xFFD32F2F);

QFont sizedFont(QFont font, int pixelSize, QFont::Weight weight)
{
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    return font;
}

int extraLines(const QModelIndex& index)
{
    // Each text present counts 1, so a description without a location makes the row one line
    // taller.
    return int(!index.data(FinanceListModel::DescriptionRole).toString().isEmpty())
         + int(!index.data(FinanceListModel::LocationRole).toString().isEmpty());
}

void paintBadge(QPainter& painter, const QRectF& disc, bool revenue)
{
    const QColor color = revenue ? kRevenueGreen : kExpenseRed;
    QColor light = color;
    light.setAlpha(30);
    painter.setPen(Qt::NoPen);
    painter.setBrush(light);
    painter.drawEllipse(disc);
    painter.setPen(QPen(color, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    const QPointF c = disc.center();
    const qreal dir = revenue ? 1 : -1; // down for a revenue, up for an expense
    painter.drawLine(c - QPointF(0, 7 * dir), c + QPointF(0, 7 * dir));
    // The arrow head shares the tip of the shaft: for a revenue it is 7 below the centre with the
    // barbs ending 2 below, and for an expense the same distances go above.
    painter.drawPolyline(QPolygonF({c + QPointF(-5, 2 * dir), c + QPointF(0, 7 * dir), c + QPointF(5, 2 * dir)}));
}

} // namespace

QSize FinanceRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    Q_UNUSED(option);
    // The margins, the title, the date line and the extra lines: 24 + 22 + 18 = 64 with neither
    // extra, 100 with both. paint() steps down by the same constants.
    return QSize(0, 2 * 12 + kTitleLine + kLine * (1 + extraLines(index)));
}

void FinanceRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // The view paints its rows with one painter, so the pen, font and hints changed here are put
    // back at the end.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QRect row = option.rect;
    const bool revenue = index.data(FinanceListModel::IsRevenueRole).toBool();
    const QColor text = option.palette.color(QPalette::Text);
    QColor grey = text;
    grey.setAlpha(150);

    paintBadge(*painter, QRectF(row.left() + kPadding, row.center().y() - kBadgeSide / 2.0, kBadgeSide, kBadgeSide), revenue);

    const QString amount = index.data(FinanceListModel::AmountRole).toString();
    const QFont amountFont = sizedFont(option.font, 15, QFont::Bold);
    const int amountWidth = QFontMetrics(amountFont).horizontalAdvance(amount);
    painter->setFont(amountFont);
    painter->setPen(revenue ? kRevenueGreen : kExpenseRed);
    painter->drawText(QRect(row.right() - kPadding - amountWidth, row.top(), amountWidth, row.height()), Qt::AlignVCenter | Qt::AlignRight, amount);

    const int left = row.left() + kPadding + kBadgeSide + 12;
    // The amount keeps its full width and the texts give way. In a row from 0 to 319 with an
    // amount 60 wide, 319 - 16 - 60 - 12 - 68 leaves 163; a very narrow row stops at 0.
    const int width = std::max(0, row.right() - kPadding - amountWidth - 12 - left);
    int y = row.top() + 12;
    const QFont titleFont = sizedFont(option.font, 14, QFont::Bold);
    painter->setFont(titleFont);
    painter->setPen(text);
    painter->drawText(QRect(left, y, width, kTitleLine), Qt::AlignVCenter | Qt::AlignLeft,
                      QFontMetrics(titleFont).elidedText(index.data(FinanceListModel::TitleRole).toString(), Qt::ElideRight, width));
    y += kTitleLine;
    const QFont small = sizedFont(option.font, 12, QFont::Normal);
    const QFont smaller = sizedFont(option.font, 11, QFont::Normal);
    painter->setPen(grey);
    const struct {
        int role;
        const QFont& font;
    } lines[] = {{FinanceListModel::WhenRole, small}, {FinanceListModel::DescriptionRole, smaller}, {FinanceListModel::LocationRole, smaller}};
    for (const auto& line : lines) {
        const QString value = index.data(line.role).toString();
        // An empty text does not move y, so the location takes the description's place when there
        // is none.
        if (value.isEmpty())
            continue;
        painter->setFont(line.font);
        painter->drawText(QRect(left, y, width, kLine), Qt::AlignVCenter | Qt::AlignLeft,
                          QFontMetrics(line.font).elidedText(value, Qt::ElideRight, width));
        y += kLine;
    }
    QColor rule = text;
    rule.setAlpha(40);
    painter->fillRect(QRect(row.left() + kPadding, row.bottom(), row.width() - 2 * kPadding, 1), rule);
    painter->restore();
}
