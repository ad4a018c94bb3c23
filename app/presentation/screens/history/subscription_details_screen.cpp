/*
 * Builds the details page of one subscription sale, top to bottom, in the constructor.
 * CashInDetailsScreen supplies the frame, its column and the transaction block; this code appends
 * the subscription section to that same column. Each subscription line goes through
 * subscriptionBox, which stacks four boxLine labels in a bordered frame. Nothing is refreshed
 * later, so the page shows the sale as it was when made.
 */
#include "app/presentation/screens/history/subscription_details_screen.h"

#include "app/config/app_localizations.h"
#include "app/config/app_texts.h"
#include "app/presentation/components/styled_label.h"
#include "app/presentation/screens/history/history_texts.h"
#include "app/presentation/screens/history/sale_amounts.h"
#include "app/presentation/screens/history/cash_in_details_screen.h"

#include <QFrame>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// The label brings its own separator: some callers append ": ", others pass a text used as it
// stands. Both parts are escaped before the tags are added, so a value "A<B" gives "<b>A&lt;B</b>"
// and shows literally.
QLabel* boxLine(const QString& name, const QString& label, const QString& value)
{
    QLabel* line = styledLabel(name, 14, QFont::Normal);
    line->setTextFormat(Qt::RichText);
    line->setWordWrap(true);
    line->setText(label.toHtmlEscaped() + QStringLiteral("<b>") + value.toHtmlEscaped() + QStringLiteral("</b>"));
    return line;
}

QWidget* subscriptionBox(const SubscriptionModel& line, int index)
{
    auto* box = new QFrame;
    box->setObjectName(QStringLiteral("subscriptionLine") + QString::number(index));
    // The selector names this one box, such as "#subscriptionLine0" for index 0. QLabel is itself
    // a QFrame, so a rule for all frames would also put a border round the labels inside.
    box->setStyleSheet(QStringLiteral("#%1 { border: 1px solid rgba(127,127,127,170); border-radius: 10px; }").arg(box->objectName()));
    auto* lines = new QVBoxLayout(box);
    lines->setContentsMargins(12, 10, 12, 10);
    lines->setSpacing(4);
    lines->addWidget(boxLine(QStringLiteral("subscriptionAmount"), Texts::amount() + QStringLiteral(": "),
                             saleAmountText(line.amount.toDouble())));
    lines->addWidget(boxLine(QStringLiteral("subscriptionDate"), Texts::dateColon(),
                             SubscriptionDetailsScreen::paymentDateText(line.paymentdate)));
    lines->addWidget(boxLine(QStringLiteral("subscriptionName"), Texts::name() + QStringLiteral(": "),
                             line.subscriptionName));
    lines->addWidget(boxLine(QStringLiteral("subscriptionPeriod"), Texts::period(), line.periodeString));
    return box;
}

} // namespace

// A readable date such as 5 March 2024, 14:07:09 becomes "03/05/24 14:07:09".
QString SubscriptionDetailsScreen::paymentDateText(const QString& text)
{
    const std::optional<QDateTime> moment = HistoryTexts::writtenDateTime(text);
    return moment ? moment->toString(QStringLiteral("MM/dd/yy HH:mm:ss")) : text;
}

// The body must read m_sale, because sale has already been moved from.
SubscriptionDetailsScreen::SubscriptionDetailsScreen(SubscriptionHistoryModel sale, QWidget* parent)
    : QWidget(parent), m_sale(std::move(sale))
{
    QVBoxLayout* column = CashInDetailsScreen::detailsFrame(this, QStringLiteral("subscriptionDetailsScreen"));
    CashInDetailsScreen::addTransactionBlock(column, m_sale.transaction);
    if (!m_sale.subscriptions.empty()) {
        auto* rule = new QFrame;
        rule->setObjectName(QStringLiteral("subscriptionRule"));
        rule->setFixedHeight(3);
        // Grey, so it reads on both themes.
        rule->setStyleSheet(QStringLiteral("background: rgba(127,127,127,200); border: none;"));
        column->addWidget(rule);
        column->addWidget(styledLabel(QStringLiteral("subscriptionHeading"), 16, QFont::Bold, std::nullopt,
                                      Texts::subscriptions()));
        auto* boxes = new QVBoxLayout;
        boxes->setSpacing(5);
        for (size_t i = 0; i < m_sale.subscriptions.size(); ++i)
            boxes->addWidget(subscriptionBox(m_sale.subscriptions[i], int(i)));
        column->addLayout(boxes);
    }
    // The stretch takes the spare height, which keeps the blocks together at the top.
    column->addStretch(1);
}
