/*
 * Lays out the page of one cash-in as labels in a scrolling column. detailsFrame() dresses a bare
 * page with the bar and the scroll area and hands back the empty column; addTransactionBlock()
 * then appends the rows to it. The constructor runs the two in that order over its own copy of the
 * transaction. Both are static and keep no state, so another page can use them too.
 */
#include "app/presentation/screens/history/cash_in_details_screen.h"

#include "app/config/app_colors.h"
#include "app/config/app_localizations.h"
#include "app/config/app_texts.h"
#include "app/presentation/components/custom_app_bar.h"
#include "app/presentation/components/elided_label.h"
#include "app/presentation/components/styled_label.h"
#include "app/presentation/components/transparent_scroll_area.h"
#include "app/presentation/screens/history/history_texts.h"
#include "app/presentation/screens/history/sale_amounts.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// A label on the left and its value in bold on the right.
QWidget* valueRow(const QString& name, const QString& label, const QString& value)
{
    // Has no parent yet: the layout the caller adds the row to gives it one.
    auto* row = new QWidget;
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    QLabel* left = styledLabel(name + QStringLiteral("Label"), 14, QFont::Normal, std::nullopt, label);
    // One line: a long value is cut with an ellipsis.
    auto* right = new ElidedLabel(value);
    right->setObjectName(name);
    right->setFont(left->font());
    QFont bold = right->font();
    bold.setBold(true);
    right->setFont(bold);
    right->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // A value cut with an ellipsis can still be read whole here.
    right->setToolTip(value);
    line->addWidget(left);
    line->addWidget(right, 1);
    return row;
}

// Draws two overlapping sheets. The pixmap has 36 pixels at ratio 2, so the painter works in 18 by
// 18 units, the icon size the button asks for: the second sheet ends at 6.5 + 9 = 15.5, inside the
// edge. The ratio must be set before the painter starts, or the sheets would sit in one quarter of
// the picture.
QIcon copyIcon(const QColor& color)
{
    QPixmap pixmap(36, 36);
    pixmap.setDevicePixelRatio(2);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(color, 1.5));
    painter.drawRoundedRect(QRectF(2.5, 5.5, 9, 10), 1.5, 1.5);
    painter.drawRoundedRect(QRectF(6.5, 2.5, 9, 10), 1.5, 1.5);
    return QIcon(pixmap);
}

} // namespace

// Names the parts by suffixes of objectName, so two pages framed here keep distinct names. The
// page must come without a layout, since one is installed on it below.
QVBoxLayout* CashInDetailsScreen::detailsFrame(QWidget* page, const QString& objectName)
{
    page->setObjectName(objectName);
    page->setAutoFillBackground(true);
    CustomAppBarOptions bar;
    bar.title = styledLabel(objectName + QStringLiteral("Title"), 20, QFont::Bold, std::nullopt,
                            Texts::details());
    auto* content = new QWidget;
    content->setObjectName(objectName + QStringLiteral("Content"));
    content->setMaximumWidth(kMaxWidth);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(16, 12, 16, 24);
    column->setSpacing(10);
    auto* holder = new QWidget;
    holder->setObjectName(objectName + QStringLiteral("Column"));
    auto* centred = new QHBoxLayout(holder);
    centred->setContentsMargins(0, 0, 0, 0);
    centred->setSpacing(0);
    // Up to 700 wide in the middle, at the top.
    content->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Maximum);
    // The 1 : 1000 : 1 shares give the content nearly all the width until it reaches kMaxWidth;
    // the rest then goes to the two stretches. A holder 1000 wide leaves 150 on each side, one 500
    // wide leaves next to nothing.
    centred->addStretch(1);
    centred->addWidget(content, 1000, Qt::AlignTop);
    centred->addStretch(1);
    auto* scroll = new QScrollArea;
    scroll->setObjectName(objectName + QStringLiteral("Scroll"));
    // Makes the holder as wide as the viewport; without it the stretches would have no spare width
    // to centre the content with.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(holder);
    makeTransparent(scroll);
    auto* frame = new QVBoxLayout(page);
    frame->setContentsMargins(0, 0, 0, 0);
    frame->setSpacing(0);
    frame->addWidget(customAppBar(page, bar));
    frame->addWidget(scroll, 1);
    return column;
}

void CashInDetailsScreen::addTransactionBlock(QVBoxLayout* column, const TransactionModel& transaction)
{
    auto* dateRow = new QHBoxLayout;
    dateRow->addStretch(1);
    dateRow->addWidget(styledLabel(QStringLiteral("detailsDateLabel"), 14, QFont::Normal, std::nullopt, Texts::dateColon()));
    dateRow->addWidget(styledLabel(QStringLiteral("detailsDate"), 14, QFont::Bold, std::nullopt,
                                   HistoryTexts::detailsWhen(transaction.transactiondate)));
    dateRow->addStretch(1);
    column->addLayout(dateRow);
    column->addSpacing(5);

    // A transaction without a reference keeps its row, with an empty value.
    const QString reference = transaction.reference.value_or(QString());
    auto* referenceRow = new QHBoxLayout;
    referenceRow->addWidget(styledLabel(QStringLiteral("detailsReferenceLabel"), 14, QFont::Normal, std::nullopt, Texts::refColon()));
    QLabel* value = styledLabel(QStringLiteral("detailsReference"), 14, QFont::Bold, std::nullopt, reference);
    value->setTextInteractionFlags(Qt::TextSelectableByMouse);
    referenceRow->addWidget(value, 1);
    auto* copy = new QToolButton;
    copy->setObjectName(QStringLiteral("detailsCopyButton"));
    copy->setAutoRaise(true);
    copy->setIcon(copyIcon(appColor));
    copy->setIconSize(QSize(18, 18));
    copy->setCursor(Qt::PointingHandCursor);
    copy->setToolTip(Texts::copy());
    // The reference is captured by value because the click comes long after this function has
    // returned.
    QObject::connect(copy, &QToolButton::clicked, copy, [reference] { QGuiApplication::clipboard()->setText(reference); });
    referenceRow->addWidget(copy);
    column->addLayout(referenceRow);

    column->addWidget(valueRow(QStringLiteral("detailsNumber"), Texts::number() + QStringLiteral(": "),
                               transaction.number));
    column->addWidget(valueRow(QStringLiteral("detailsOperator"),
                               Texts::operatorText() + QStringLiteral(": "),
                               transaction.operatorName.value_or(QString())));
    column->addWidget(valueRow(QStringLiteral("detailsTotal"), Texts::total2(),
                               saleAmountText(transaction.amount.toDouble())));
    column->addWidget(valueRow(QStringLiteral("detailsStatus"), Texts::statusColon2(),
                               HistoryTexts::transactionStatusLabel(transaction.transactionstatus)));
}

CashInDetailsScreen::CashInDetailsScreen(TransactionModel transaction, QWidget* parent)
    : QWidget(parent), m_transaction(std::move(transaction))
{
    // From here on the member is read, not the parameter, whose content was moved into it.
    QVBoxLayout* column = detailsFrame(this, QStringLiteral("cashInDetailsScreen"));
    addTransactionBlock(column, m_transaction);
    // Takes any height left over, so that the rows do not spread apart.
    column->addStretch(1);
}
