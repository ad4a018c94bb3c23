#pragma once

#include "app/data/models/pos/sale_product.h"
#include "app/data/models/pos/store_product_model.h"

#include <QString>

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

// A cart restored (a saved cart loaded) against the catalogue of the moment, which may have moved
// since the cart was saved. A line of a product the catalogue sells whose prices are none of the
// forms it adds the product at now (an earlier catalogue's price, or one the seller set) takes
// the grid's form of today's prices (a deposit line today's deposit with it). Package lines, lines of a
// product the catalogue lacks or does not sell, and lines already at today's prices stay.
struct TodaysPrices {
    struct Change {
        QString name;
        double was = 0; // the unit price the line held
        double now = 0; // today's
    };
    std::vector<SaleProduct> lines; // every line, in order
    std::vector<Change> changes;     // the lines that changed, in order
};
// None when no line changes.
std::optional<TodaysPrices> linesAtTodaysPrices(const std::vector<SaleProduct>& lines, const std::vector<ProductModel>& catalogue);
