// Where the customer screens and sheets join the places built before them: the management hub's
// "Client" tile and the create tab's customer and loyalty-card cards.
#include "app/presentation/screens/catalogue/add_customer_sheet.h"
#include "app/presentation/screens/catalogue/affiliate_card_sheet.h"
#include "app/presentation/screens/catalogue/create_item_screen.h"
#include "app/presentation/screens/catalogue/pos_products_screen.h"
#include "app/presentation/screens/catalogue/customers_management_screen.h"
#include "app/utils/unawaited.h"

namespace {

[[maybe_unused]] const bool joined = [] {
    PosProductsScreen::screenFactory(ManagementScreen::customers) = [](const AppOwners& owners) { return new CustomersManagementScreen(owners); };
    CreateItemScreen::hooks().addCustomer = [](CreateItemScreen& tab) { unawaited(AddCustomerSheet::open(tab)); };
    CreateItemScreen::hooks().affiliateFidelityCard = [](CreateItemScreen& tab) { unawaited(AffiliateCardSheet::open(tab)); };
    return true;
}();

} // namespace
