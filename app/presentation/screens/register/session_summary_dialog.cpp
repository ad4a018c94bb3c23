#include "app/presentation/screens/register/session_summary_dialog.h"

#include "app/config/app_localizations.h"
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
    const AppLocalizations& l = AppLocalizations::of();
    const struct {
        const char* name;
        QString label;
        rec::Number value;
    } lines[] = {
        {"opening", l.choose(QStringLiteral("Ouverture"), QStringLiteral("Opening")), summary.openingAmount},
        {"closing", l.choose(QStringLiteral("Fermeture"), QStringLiteral("Closing")), summary.closingAmount.value_or(rec::Number(0))},
        {"expected", l.choose(QStringLiteral("Attendu"), QStringLiteral("Expected")), summary.expectedAmount},
        {"difference", l.choose(QStringLiteral("Différence"), QStringLiteral("Difference")), summary.difference},
        {"cashSales", l.choose(QStringLiteral("Ventes espèces"), QStringLiteral("Cash sales")), summary.totalSalesCash},
        {"mobileMoneySales", l.choose(QStringLiteral("Ventes Mobile Money"), QStringLiteral("Mobile Money sales")),
         summary.totalSalesMobileMoney},
        {"otherSales", l.choose(QStringLiteral("Autres ventes"), QStringLiteral("Other sales")), summary.totalSalesCard},
        {"totalSales", l.choose(QStringLiteral("Total ventes"), QStringLiteral("Total sales")), summary.totalSales},
        {"refunds", l.choose(QStringLiteral("Remboursements"), QStringLiteral("Refunds")), summary.totalRefunds},
        {"deposits", l.choose(QStringLiteral("Dépôts"), QStringLiteral("Deposits")), summary.totalDeposits},
        {"withdrawals", l.choose(QStringLiteral("Retraits"), QStringLiteral("Withdrawals")), summary.totalWithdrawals},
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
    body->setAutoFillBackground(false);
    scroll->setMinimumHeight(body->sizeHint().height());

    auto* box = new AlertDialogBox(l.choose(QStringLiteral("Résumé de session"), QStringLiteral("Session summary")), scroll);
    box->setObjectName(QStringLiteral("sessionSummaryDialog"));
    QPushButton* ok = box->addAction(QStringLiteral("OK"), QStringLiteral("sessionSummaryOk"));
    QObject::connect(ok, &QPushButton::clicked, box, [box] {
        if (Navigator* navigator = Navigator::of(box))
            navigator->popRoute(box);
    });
    return box;
}
