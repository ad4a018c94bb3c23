/*
 * Makes the page for one sale through a replaceable factory held in a function-local static; if
 * that factory has been set to an empty function, the real detail screen is built instead.
 */
#include "app/presentation/screens/sale_details/sale_report_detail_route.h"

#include "app/presentation/screens/sale_details/sale_report_detail_screen.h"

namespace {

QWidget* detailScreen(const SaleHistoryModel& sale)
{
    return new SaleReportDetailScreen(sale);
}

} // namespace

namespace SaleReportDetailRoute {

Factory& factory()
{
    static Factory current = detailScreen;
    return current;
}

QWidget* create(const SaleHistoryModel& sale)
{
    const Factory& make = factory();
    return make ? make(sale) : detailScreen(sale);
}

} // namespace SaleReportDetailRoute
