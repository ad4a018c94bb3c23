#pragma once

#include "app/data/models/pos/customer_model.h"
#include "app/data/models/pos/product_category_model.h"

#include <vector>

class SellProductsScreen;
class SellProductsScreenState;

// The selling screen's catalogue pickers: all categories ("Plus" chip), the selected customer's
// service packages and the variant picker of the product tiles.
namespace SellPickers {

// Sets the screen's hooks of the pickers.
void installPickerHooks(SellProductsScreen& screen);

void _showAllCategoriesDialog(SellProductsScreen& screen);
// A category chosen in the dialog: a parent shows its sub-categories with no chip selected (one
// level back leads to the dialog's list); a leaf shows the dialog's list with its chip selected
// and lists its products.
void _selectCategoryFromDialog(SellProductsScreenState& state, const ProductCategoryModel& category, int index,
                               const std::vector<ProductCategoryModel>& list);
void _openCustomerServicePackagesSheet(SellProductsScreen& screen, const CustomerModel& customer);

} // namespace SellPickers
