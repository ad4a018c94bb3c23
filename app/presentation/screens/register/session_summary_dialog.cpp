/*
 * Builds the dialog that lists a session's figures, one label and amount per line, in a scroll
 * area above a single OK button. A table pairs each figure with its object name and label, one
 * loop turns it into widgets, and the caller receives the finished dialog to present.
 */
#include "app/presentation/screens/register/session_summary_dialog.h"

#include "app/config/app_localizations.h"
#include "app/config/app_texts.h"
#include "app/presentation/components/alert_dialog_box.h"
#include "app/presentation/components/styled_label.h"
#include "app/presentation/navigation/navigator.h"
#include "app/utils/num_format.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

AlertDialogBox* sessionSummaryDialog(const CashRegisterSessionSummaryModel& summary)
{
    // Lines appear in this order, and the gaps below go by position, so adding or moving an entry
    // shifts them. The closing amount alone may be absent and is then shown as 0.
    const struct {
        const char* name;
        QString label;
        rec::Number value;
    } lines[] = {
        {"opening", Texts::opening(), summary.openingAmount},
        {"closing", Texts::closing(), summary.closingAmount.value_or(rec::Number(0))},
        {"expected", Texts::expected(), summary.expectedAmount},
        {"difference", Texts::difference(), summary.difference},
        {"cashSales", Texts::cashSales(), summary.totalSalesCash},
        {"mobileMoneySales", Texts::mobileMoneySales(),
         summary.totalSalesMobileMoney},
        {"otherSales", Texts::otherSales(), summary.totalSalesCard},
        {"totalSales", Texts::totalSales(), summary.totalSales},
        {"refunds", Texts::refunds(), summary.totalRefunds},
        {"deposits", Texts::deposits(), summary.totalDeposits},
        {"withdrawals", Texts::withdrawals(), summary.totalWithdrawals},
    };
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    int index = 0;
    for (const auto& line : lines) {
        column->addWidget(styledLabel(QStringLiteral("sessionSummary_") + QLatin1String(line.name), 14, QFont::Normal,
                                      std::nullopt, line.label + QStringLiteral(" : ") + NumFormat::money(line.value.toDouble())));
        if (++index == 4 || index == 7)
            column->addSpacing(10);
    }
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("sessionSummaryLines"));
    scroll->setWidget(body);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->viewport()->setAutoFillBackground(false);
    // Has to follow setWidget(), which turns the background filling of its widget on.
    body->setAutoFillBackground(false);
    // Measured once all lines are in the column, so the area asks for their full height instead of
    // a scroll area's small default.
    scroll->setMinimumHeight(body->sizeHint().height());

    auto* box = new AlertDialogBox(Texts::sessionSummary(), scroll);
    box->setObjectName(QStringLiteral("sessionSummaryDialog"));
    QPushButton* ok = box->addAction(QStringLiteral("OK"), QStringLiteral("sessionSummaryOk"));
    QObject::connect(ok, &QPushButton::clicked, box, [box] {
        // No navigator around the dialog means the click does nothing.
        if (Navigator* navigator = Navigator::of(box))
            navigator->popRoute(box);
    });
    return box;
}
