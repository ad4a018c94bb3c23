/*
 * Puts a package or service package into the active cart as a single line whose product id is the
 * package's code or id. Both paths hand the details to the sale in progress first, then share
 * addOrRaise(), which raises a line already there or adds a new one.
 */
#include "app/presentation/screens/selling/sell_package_adds.h"

#include "app/config/app_localizations.h"
#include "app/config/app_texts.h"
#include "app/presentation/components/snack_bar.h"
#include "app/presentation/screens/selling/sell_products_screen_state.h"
#include "app/presentation/state/pos_cart_manager.h"

namespace SellPackageAdds {

namespace {

void addOrRaise(PosCartManager& cartManager, const QString& id, const QString& label, double price)
{
    PosCartNotifier& cart = cartManager.activeCart();
    for (size_t i = 0; i < cart.products().size(); ++i) {
        if (cart.products()[i].productId == id) {
            // The price is not passed on here, so a package added again raises the quantity
            // without applying a newly computed price.
            cart.updateProduct(int(i), cart.products()[i].quantity + rec::Number(1));
            return;
        }
    }
    SaleProduct line;
    line.productId = id;
    line.name = label;
    line.quantity = rec::Number(1);
    line.productAmount = price;
    line.isFromPos = false;
    cart.addProduct(line);
}

} // namespace

void _addPackageToCart(SellProductsScreenState& state, PosCartManager& cartManager, const PackageSummary& summary,
                       const PackageDetails& details)
{
    double price = 0;
    // Contents selling at 500 and 300 give 800; no contents give 0.
    for (const PackageProductView& content : details.contents)
        price += content.sellingPrice;
    state.setState([&] { state.saleInProgress().keepPackageDetails(summary.code, details); });
    addOrRaise(cartManager, summary.code, summary.label, price);
}

void _addServicePackageToCart(SellProductsScreenState& state, PosCartManager& cartManager, const ServicePackageSummary& summary,
                              const ServicePackageDetails& details, QWidget* context)
{
    // Refused before anything is kept or added; without a context widget the refusal shows no
    // message.
    if (!state.saleInProgress().customer()) {
        if (context)
            snackBar(context, Texts::selectACustomerBeforeSellingA());
        return;
    }
    state.setState([&] { state.saleInProgress().keepServicePackageDetails(summary.id, details); });
    addOrRaise(cartManager, summary.id, summary.label, details.totalPrice());
}

} // namespace SellPackageAdds
