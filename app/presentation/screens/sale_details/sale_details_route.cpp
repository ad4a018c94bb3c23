#include "app/presentation/screens/sale_details/sale_details_route.h"

#include "app/presentation/screens/sale_details/sale_details_screen.h"

namespace {

QWidget* saleDetailsPage(const SaleHistoryModel& sale)
{
    return new SaleDetailsScreen(sale);
}

} // namespace

namespace SaleDetailsRoute {

QVariant changed()
{
    return QStringLiteral("changed");
}

Factory& factory()
{
    static Factory current = saleDetailsPage;
    return current;
}

QWidget* create(const SaleHistoryModel& sale)
{
    const Factory& make = factory();
    return make ? make(sale) : saleDetailsPage(sale);
}

} // namespace SaleDetailsRoute
