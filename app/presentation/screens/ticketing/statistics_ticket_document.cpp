/*
 * Turns a ticket's figures into label and value texts once, at construction, and paints them as a
 * framed table. Painting first measures the labels to place the value column, then goes down the
 * rows, adding up their heights in top, and draws the frame last.
 */
#include "app/presentation/screens/ticketing/statistics_ticket_document.h"

#include "app/config/app_texts.h"
#include "app/services/printing/receipt_fonts.h"
#include "app/utils/num_format.h"

#include <QLocale>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

constexpr double kSidePadding = 10;
constexpr double kRuleHeight = 20;
constexpr double kColumnGap = 10;
constexpr double kRowPadding = 9;
constexpr double kMinRowHeight = 34;

// An amount in the one money form, followed by the document's " XOF".
QString xof(double amount)
{
    return NumFormat::fmtPrice(amount) + QStringLiteral(" XOF");
}

} // namespace

StatisticsTicketDocument::StatisticsTicketDocument(StatisticsTicketModel ticket, QString language)
    : m_rows(rows(ticket, language))
{
    // Asks for the fonts here so that a load failure throws from the constructor, before painting
    // starts.
    ReceiptFonts::family();
}

std::vector<std::pair<QString, QString>> StatisticsTicketDocument::rows(const StatisticsTicketModel& ticket,
                                                                         const QString& language)
{
    // A language other than "fr" gives English labels.
    const bool french = language == QStringLiteral("fr");
    const TextLanguage textLanguage = french ? TextLanguage::french : TextLanguage::english;
    // A presale price of zero or less is shown as dashes, while a normal price of zero still goes
    // through xof. With totalQuantity 40 and quantity 100 the sold row reads "40 / 100".
    return {
        {Texts::name(textLanguage), ticket.name},
        {Texts::presalePrice(textLanguage),
         ticket.preventeprice > 0 ? xof(ticket.preventeprice) : QStringLiteral("- -")},
        {Texts::normalPrice(textLanguage), xof(ticket.sellingprice)},
        {Texts::soldAt(textLanguage), xof(ticket.ticketAmount)},
        {Texts::soldQuantity(textLanguage),
         QString::number(ticket.totalQuantity) + QStringLiteral(" / ") + QString::number(ticket.quantity)},
        {Texts::remainingQuantity(textLanguage), QString::number(ticket.remainingQuantity)},
    };
}

void StatisticsTicketDocument::paintPage(QPainter& painter, int) const
{
    painter.save();
    const QFont bold = ReceiptFonts::paintingFont(kFontSize, true, painter);
    const QFont plain = ReceiptFonts::paintingFont(kFontSize, false, painter);
    const double width = kSheetWidth - 2 * kMargin;

    painter.setFont(bold);
    // Labels are measured in the bold font they are drawn in, in a rectangle so wide that it does
    // not limit them.
    double labelWidth = 0;
    for (const auto& [label, value] : m_rows)
        labelWidth = std::max(labelWidth, painter.boundingRect(QRectF(0, 0, 1e4, 100), Qt::AlignLeft, label).width());
    labelWidth += kSidePadding;
    // With a longest label of 100, labelWidth is 110 and values start at 56.69 + 10 + 110 + 10 =
    // 186.69; the short rule stands half the gap before them, at 181.69.
    const double valueLeft = kMargin + kSidePadding + labelWidth + kColumnGap;
    const double valueWidth = kMargin + width - kSidePadding - valueLeft;

    painter.setPen(QPen(Qt::black, 0.75));
    double top = kMargin;
    for (size_t row = 0; row < m_rows.size(); ++row) {
        const auto& [label, value] = m_rows[row];
        painter.setFont(plain);
        const double valueHeight =
            painter.boundingRect(QRectF(0, 0, valueWidth, 1e4), Qt::AlignLeft | Qt::TextWordWrap, value).height();
        // A value 15 high needs 15 + 18 = 33 and gets the minimum of 34; one wrapped to a height
        // of 30 gets 48.
        const double height = std::max(kMinRowHeight, valueHeight + 2 * kRowPadding);
        const double middle = top + height / 2;
        if (row > 0)
            painter.drawLine(QPointF(kMargin, top), QPointF(kMargin + width, top));
        painter.setFont(bold);
        painter.drawText(QRectF(kMargin + kSidePadding, top, labelWidth, height), Qt::AlignLeft | Qt::AlignVCenter, label);
        const double ruleX = valueLeft - kColumnGap / 2;
        painter.drawLine(QPointF(ruleX, middle - kRuleHeight / 2), QPointF(ruleX, middle + kRuleHeight / 2));
        painter.setFont(plain);
        // Font, width and wrapping are the same as in the measuring above; otherwise the text
        // could outgrow its row.
        painter.drawText(QRectF(valueLeft, top, valueWidth, height), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap,
                         value);
        top += height;
    }
    painter.setBrush(Qt::NoBrush);
    // The frame's height is known only once top has passed the last row.
    painter.drawRect(QRectF(kMargin, kMargin, width, top - kMargin));
    painter.restore();
}
