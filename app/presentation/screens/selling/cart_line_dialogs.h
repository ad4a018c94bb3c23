#pragma once

#include "app/data/models/pos/store_product_model.h"
#include "app/data/models/record.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

class QWidget;
class SellProductsScreen;

// The two dialogs of a cart line in the selling screen: its quantity (with the shortcuts 1/2, 1
// and 2 for products sold by weight or volume) and its unit price (never below the product's
// minimum price). Invalid input never closes a dialog: the field shows why. The cart changes
// one event-loop turn after the dialog has closed, while the screen is still there, and only on
// the line the dialog was opened for (found again when the cart changed meanwhile; nothing
// changes once that line has gone).
namespace CartLineDialogs {

// The message for a quantity text that does not pass, none when it passes: "," reads as ".";
// not a number or 0 and below → "Quantité invalide"; a point for a product that is not decimal
// → "Ce produit ne supporte pas les quantités décimales".
std::optional<QString> checkQuantity(const QString& text, bool decimal);
// The quantity of a text that passes: whole when it has no point, else decimal.
std::optional<rec::Number> readQuantity(const QString& text);
// The message for a price text that does not pass ("Donnée invalide", or below the minimum).
std::optional<QString> checkPrice(const QString& text, double minimumPrice);
std::optional<double> readPrice(const QString& text);

// Shows the dialog over context; gives what was confirmed, none on "Annuler" or a tap outside.
QCoro::Task<std::optional<rec::Number>> askQuantity(QWidget* context, double quantity, bool decimal);
QCoro::Task<std::optional<double>> askPrice(QWidget* context, double currentPrice, double minimumPrice);

} // namespace CartLineDialogs

// The quantity dialog of the active cart's line at index; confirmed, the line takes the quantity.
void _showEditDecimalQuantityDialog(SellProductsScreen& screen, int index, std::optional<ProductModel> product);
// The price dialog of the line at index; confirmed, the line takes the unit price.
void _showEditPriceDialog(SellProductsScreen& screen, int index, double minimumPrice);
