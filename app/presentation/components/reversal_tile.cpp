/*
 * Lists payout requests and draws each as a card with a title, a date line and an amount.
 * setReversals replaces the rows and resets the model, after which the view asks sizeHint for each
 * height it needs and paint draws into the resulting rectangle. Both work out the margins, fonts
 * and title wrapping on their own, so a change to one has to be made in the other or the text no
 * longer fits its card. The text helpers are shared by paint and the model's data, which keeps the
 * accessible text equal to what is drawn.
 */
#include "app/presentation/components/reversal_tile.h"

#include "app/config/app_localizations.h"
#include "app/presentation/components/active_theme.h"
#include "app/presentation/components/theme_brightness.h"
#include "app/utils/locale_format.h"
#include "app/utils/num_format.h"
#include "app/presentation/components/title_parts.h"

#include <QAbstractItemView>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>

namespace {

constexpr int kSideMargin = 12;
constexpr int kPadding = 14;
constexpr int kLineGap = 8;
constexpr int kTitleMaxLines = 3;

QFont titleFont(const QFont& base)
{
    QFont font = base;
    font.setPixelSize(16); // 15.9
    font.setBold(true);
    return font;
}

QFont detailFont(const QFont& base, bool bold)
{
    QFont font = base;
    font.setPixelSize(12);
    font.setBold(bold);
    return font;
}

// The title laid out in width: at most three lines, the last one cut with an ellipsis.
QStringList titleLines(const QString& text, const QFont& font, int width)
{
    QStringList lines;
    QTextLayout layout(text, font);
    QTextOption wrap;
    wrap.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(wrap);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // The width must be set before the next createLine call, as it decides how much text this
        // line takes and where the next one starts.
        line.setLineWidth(width);
        if (lines.size() == kTitleMaxLines - 1) {
            lines << QFontMetrics(font).elidedText(text.mid(line.textStart()), Qt::ElideRight, width);
            break;
        }
        lines << text.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    return lines;
}

// The last row has the larger bottom gap, so a row's height depends on its position as well as its
// text; the model reset in setReversals makes the view measure again.
bool isLastRow(const QModelIndex& index)
{
    return index.row() == index.model()->rowCount() - 1;
}

} // namespace

void ReversalListModel::setReversals(std::vector<ReversalModel> reversals)
{
    beginResetModel();
    m_reversals = std::move(reversals);
    endResetModel();
}

int ReversalListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_reversals.size());
}

QVariant ReversalListModel::data(const QModelIndex& index, int role) const
{
    // The row check comes before at(), which throws when the row is out of range.
    if (!index.isValid() || index.row() >= rowCount() || role != Qt::DisplayRole)
        return {};
    const ReversalModel& reversal = at(index.row());
    return ReversalTile::titleLine(reversal) + QLatin1Char('\n')
         + ReversalTile::dateLine(reversal, AppLocalizations::of().languageCode()) + QLatin1Char('\n')
         + ReversalTile::amountText(reversal);
}

QString ReversalTile::titleLine(const ReversalModel& reversal)
{
    return withAside(reversal.beneficiaryName, reversal.beneficiaryNumber);
}

QString ReversalTile::dateLine(const ReversalModel& reversal, const QString& language)
{
    // Only the parsing uses the trimmed text; a date that fails to parse is shown with its spaces
    // untouched.
    const QDateTime moment = QDateTime::fromString(reversal.dateRevesal.trimmed(), Qt::ISODateWithMs);
    const QString when = moment.isValid() ? LocaleFormat::dateTime(moment, QStringLiteral("yMMMd"), QStringLiteral("jms"), language)
                                          : reversal.dateRevesal;
    return withAside(when, reversal.reversalstatus);
}

QString ReversalTile::amountText(const ReversalModel& reversal)
{
    return NumFormat::money(reversal.reversalAmount.toDouble());
}

// The model is cast without a check, here and in paint, so the delegate must be set on a view that
// holds a ReversalListModel directly and not through a proxy.
QSize ReversalTile::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const auto* view = qobject_cast<const QAbstractItemView*>(option.widget);
    const int width = view ? view->viewport()->width() : std::max(option.rect.width(), 400);
    // A viewport 400 wide leaves 400 - 24 - 28 = 348 for the text, the same width paint gets from
    // its inner rectangle, so both wrap the title into the same number of lines.
    const int textWidth = std::max(40, width - 2 * kSideMargin - 2 * kPadding);
    const QFont title = titleFont(option.font);
    const int titleHeight = int(titleLines(titleLine(static_cast<const ReversalListModel*>(index.model())->at(index.row())),
                                           title, textWidth).size())
                          * QFontMetrics(title).lineSpacing();
    // Two detail lines are reserved, since the date line may wrap in its narrower column; the bold
    // font is measured because the amount uses it.
    const int detailHeight = QFontMetrics(detailFont(option.font, true)).lineSpacing() * 2;
    const int top = index.row() == 0 ? kGap : 0;
    const int bottom = isLastRow(index) ? kBottomGap : kGap;
    // With a title line spacing of 20 and a detail spacing of 15, a first row with a two-line
    // title and more rows after it takes 5 + 14 + 40 + 8 + 30 + 14 + 5 = 116. A later row has no
    // top gap, because the row above already ends with one.
    return QSize(width, top + kPadding + titleHeight + kLineGap + detailHeight + kPadding + bottom);
}

void ReversalTile::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const ReversalModel& reversal = static_cast<const ReversalListModel*>(index.model())->at(index.row());
    const int top = index.row() == 0 ? kGap : 0;
    const int bottom = isLastRow(index) ? kBottomGap : kGap;
    const QRectF card = QRectF(option.rect).adjusted(kSideMargin, top, -kSideMargin, -bottom);

    // The view uses one painter for many rows, so the pen, font and render hint are restored at
    // the end.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // A soft grey shadow under the card.
    for (int i = 3; i >= 1; --i) {
        // Each layer reaches further out and down than the next one drawn; where the translucent
        // layers overlap they add up, so the shadow is darkest close to the card.
        QPainterPath shade;
        shade.addRoundedRect(card.adjusted(-i * 0.5, i * 0.6, i * 0.5, i * 1.2), kRadius + i, kRadius + i);
        painter->fillPath(shade, QColor(128, 128, 128, 14));
    }
    QPainterPath surface;
    surface.addRoundedRect(card, kRadius, kRadius);
    painter->fillPath(surface, activeTheme().pageBackground);
    // On a dark page the shadow hardly shows: a faint edge marks the card.
    const bool night = isNightTheme(option.widget);
    painter->setPen(QPen(night ? QColor(255, 255, 255, 36) : QColor(0, 0, 0, 14), 1));
    painter->drawPath(surface);

    const QColor text = option.palette.color(QPalette::WindowText);
    const QRectF inner = card.adjusted(kPadding, kPadding, -kPadding, -kPadding);
    const QFont title = titleFont(option.font);
    painter->setPen(text);
    painter->setFont(title);
    qreal y = inner.top();
    const int titleLineHeight = QFontMetrics(title).lineSpacing();
    for (const QString& line : titleLines(titleLine(reversal), title, int(inner.width()))) {
        painter->drawText(QRectF(inner.left(), y, inner.width(), titleLineHeight), Qt::AlignLeft | Qt::AlignVCenter, line);
        y += titleLineHeight;
    }
    y += kLineGap;

    // Two columns of widths 2 : 1 with the free space between them.
    const QRectF detail(inner.left(), y, inner.width(), inner.bottom() - y);
    // For an inner width of 348 the date gets 232 - 6 = 226 and the amount starts at 232 with 116,
    // which keeps 6 pixels between them.
    const qreal leftWidth = detail.width() * 2 / 3 - 6;
    painter->setFont(detailFont(option.font, false));
    painter->drawText(QRectF(detail.left(), detail.top(), leftWidth, detail.height()),
                      Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                      dateLine(reversal, AppLocalizations::of().languageCode()));
    painter->setFont(detailFont(option.font, true));
    painter->drawText(QRectF(detail.left() + detail.width() * 2 / 3, detail.top(), detail.width() / 3, detail.height()),
                      Qt::AlignRight | Qt::AlignTop, amountText(reversal));
    painter->restore();
}
