#pragma once

#include "app/data/models/pos/customer_model.h"
#include "app/data/models/pos/store_product_model.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

// The selling screen's steps that live beside its layout (payment, container choice, variant
// picker, cart editing dialogs, saved carts, scanning, the register session). Each control of the
// layout calls the member of its name; a member left empty makes its control do nothing, so the
// layout stands on its own and each step joins by setting its member when the screen is made.
struct SellScreenHooks {
    std::function<void(double total)> _setPaymentMethod;
    std::function<void(const ProductModel&)> _addCatalogProductWithContainer;
    std::function<QCoro::Task<std::optional<ProductModel>>(ProductModel)> pickProductVariant;
    std::function<void(int index, std::optional<ProductModel> product)> _showEditDecimalQuantityDialog;
    std::function<void(int index, double minimumPrice)> _showEditPriceDialog;
    std::function<void(bool narrowVariant)> _showSaveCartDialog;
    std::function<void()> _showSavedCartsDialog;
    std::function<void()> _openScanner;
    std::function<void()> _closeCashSession;
    std::function<void()> _openSession;
    std::function<void()> _showAllCategoriesDialog;
    std::function<void(const CustomerModel&)> _openCustomerServicePackagesSheet;
};
