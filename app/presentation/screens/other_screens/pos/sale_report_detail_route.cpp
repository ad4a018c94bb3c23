/*
 * Builds the page for one sale of the report through a replaceable factory, which starts as a
 * plain page holding the sale's reference under the shared details frame.
 */
#include "app/presentation/screens/other_screens/pos/sale_report_detail_route.h"

#include "app/presentation/components/styled_label.h"
#include "app/presentation/screens/other_screens/pos/cash_in_details_screen.h"

#include <QLabel>
#include <QVBoxLayout>

namespace {

QWidget* standInPage(const SaleHistoryModel& sale)
{
    auto* page = new QWidget;
    QVBoxLayout* column = CashInDetailsScreen::detailsFrame(page, QStringLiteral("saleReportDetailScreen"));
    column->addWidget(styledLabel(QStringLiteral("saleReportDetailReference"), 18, QFont::Bold, std::nullopt,
                                  QStringLiteral("Ref: ") + sale.reference),
                      0, Qt::AlignHCenter);
    column->addStretch(1);
    return page;
}

} // namespace

namespace SaleReportDetailRoute {

Factory& factory()
{
    static Factory current = standInPage;
    return current;
}

// Reads the factory on each call, so a replacement set at run time counts from the next page; an
// emptied one gives the plain page instead of throwing.
QWidget* create(const SaleHistoryModel& sale)
{
    const Factory& make = factory();
    return make ? make(sale) : standInPage(sale);
}

} // namespace SaleReportDetailRoute
