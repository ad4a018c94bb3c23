#pragma once

#include "app/data/models/pos/sale_product.h"
#include "app/data/models/pos/store_product_model.h"

#include <optional>
#include <vector>

// A cart follows the catalogue it was filled from: when a read changes the price of a product
// already in the cart, its line takes the new price, unless the seller set the line's price.
//
// A line follows when its prices are the ones the catalogue gave before the change, in one of
// the forms the till adds a product: the grid, the barcode field and the container choice add
// it at its selling price with its discount price as the promotional price; the code scanner
// page adds it at its discount price. It then takes the same form of the new prices (and a
// deposit line, the new deposit). A line whose price was edited no longer holds the catalogue's
// price and stays, as do package lines and lines of a product the new catalogue lacks.
//
// The lines at the new prices, in the same order; none when no line changes.
std::optional<std::vector<SaleProduct>> linesAtCataloguePrices(const std::vector<SaleProduct>& lines,
                                                               const std::vector<ProductModel>& before,
                                                               const std::vector<ProductModel>& now);
