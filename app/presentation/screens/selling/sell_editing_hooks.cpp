/*
 * Fills the selling screen's hooks with calls to the cart line, saved cart and register functions,
 * so that the screen's controls reach them through the hooks.
 */
#include "app/presentation/screens/selling/sell_editing_hooks.h"

#include "app/presentation/screens/selling/cart_line_dialogs.h"
#include "app/presentation/screens/selling/saved_cart_dialogs.h"
#include "app/presentation/screens/selling/sell_products_screen.h"
#include "app/presentation/screens/register/sell_register_session.h"
#include "app/utils/unawaited.h"

void installCartAndRegisterHooks(SellProductsScreen& screen)
{
    // The hooks live in the screen: they never outlive it.
    SellScreenHooks& hooks = screen.hooks();
    hooks._showEditDecimalQuantityDialog = [&screen](int index, std::optional<ProductModel> product) {
        _showEditDecimalQuantityDialog(screen, index, std::move(product));
    };
    hooks._showEditPriceDialog = [&screen](int index, double minimumPrice) { _showEditPriceDialog(screen, index, minimumPrice); };
    // This hook and the three after it hand their tasks to unawaited(), so no result comes back to
    // the control that fires them.
    hooks._showSaveCartDialog = [&screen](bool narrowVariant) { unawaited(_showSaveCartDialog(screen, narrowVariant)); };
    hooks._showSavedCartsDialog = [&screen] { unawaited(_showSavedCartsDialog(screen)); };
    hooks._openSession = [&screen] { unawaited(_openSession(screen)); };
    hooks._closeCashSession = [&screen] { unawaited(_closeSession(screen)); };
    // Runs at once, unlike the hooks above, which wait to be called.
    _followSessionHolder(screen);
}
