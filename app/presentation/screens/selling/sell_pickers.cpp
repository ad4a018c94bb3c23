/*
 * Opens the selling screen's pickers over the navigator and brings an answer back into the
 * screen's state. installPickerHooks fills the screen's hooks with callbacks that hold a guard, so
 * a hook fired after the screen has gone does nothing dangerous to it. The category path waits for
 * its dialog, checks the guard again and applies the chosen row through setState; the packages
 * sheet is opened and left to run by itself.
 */
#include "app/presentation/screens/selling/sell_pickers.h"

#include "app/presentation/components/variant_picker_sheet.h"
#include "app/presentation/navigation/navigator.h"
#include "app/presentation/screens/catalogue/all_categories_dialog.h"
#include "app/presentation/screens/selling/customer_service_packages_sheet.h"
#include "app/presentation/screens/selling/sell_products_screen.h"
#include "app/presentation/screens/selling/sell_products_screen_state.h"
#include "app/utils/globals.h"
#include "app/utils/unawaited.h"

namespace SellPickers {

namespace {

QCoro::Task<> showAllCategories(QPointer<SellProductsScreen> screen)
{
    Navigator* navigator = Navigator::of(screen);
    if (!navigator)
        co_return;
    // An own copy, so that the chosen row still points into the list the dialog showed, even if
    // the categories change while it is open.
    const std::vector<ProductCategoryModel> list = screen->state().catalogueView().categories();
    const int windowWidth = navigator->width();
    auto choice = std::make_shared<std::optional<int>>();
    ModalOptions options;
    options.dialogWidth = AllCategoriesDialog::widthFor(windowWidth);
    co_await navigator->showModal(new AllCategoriesDialog(list, windowWidth, choice), RouteKind::dialog, options);
    // With 5 categories, rows 0 to 4 pass; no choice, -1 or 5 leaves the catalogue as it was.
    if (!screen || !*choice || **choice < 0 || **choice >= int(list.size()))
        co_return;
    _selectCategoryFromDialog(screen->state(), list[size_t(**choice)], **choice, list);
}

} // namespace

void installPickerHooks(SellProductsScreen& screen)
{
    QPointer<SellProductsScreen> guard = &screen;
    SellScreenHooks& hooks = screen.hooks();
    hooks._showAllCategoriesDialog = [guard] {
        if (guard)
            _showAllCategoriesDialog(*guard);
    };
    hooks._openCustomerServicePackagesSheet = [guard](const CustomerModel& customer) {
        if (guard)
            _openCustomerServicePackagesSheet(*guard, customer);
    };
    hooks.pickProductVariant = [guard](ProductModel product) { return pickProductVariant(guard, std::move(product)); };
}

void _showAllCategoriesDialog(SellProductsScreen& screen)
{
    unawaited(showAllCategories(&screen));
}

void _selectCategoryFromDialog(SellProductsScreenState& state, const ProductCategoryModel& category, int index,
                               const std::vector<ProductCategoryModel>& list)
{
    // The lambda holds references to the arguments, so it relies on setState calling it before
    // returning.
    state.setState([&] { state.catalogueView().selectFromList(category, index, list); });
}

void _openCustomerServicePackagesSheet(SellProductsScreen& screen, const CustomerModel& customer)
{
    Navigator* navigator = Navigator::of(&screen);
    if (!navigator)
        return;
    ModalOptions options;
    options.sheetHeight = 0.75;
    unawaited(navigator->showModal(new CustomerServicePackagesSheet(customer, &screen), RouteKind::bottomSheet, options));
}

} // namespace SellPickers
