/*
 * Makes the page for a sale through a replaceable function: create() calls what factory() holds at
 * that moment, and falls back to the sale details screen when that function has been emptied.
 */
#include "app/presentation/screens/sale_details/sale_details_route.h"

#include "app/presentation/screens/sale_details/sale_details_screen.h"

namespace {

QWidget* saleDetailsPage(const AppOwners& owners, const SaleHistoryModel& sale)
{
    return new SaleDetailsScreen(owners, sale);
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

QWidget* create(const AppOwners& owners, const SaleHistoryModel& sale)
{
    const Factory& make = factory();
    return make ? make(owners, sale) : saleDetailsPage(owners, sale);
}

} // namespace SaleDetailsRoute
