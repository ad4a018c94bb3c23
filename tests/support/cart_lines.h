#pragma once

#include "app/data/models/pos/sale_product.h"

#include <optional>

// A cart line of the product id ("Produit " + id), its quantity and unit price, and a
// promotional price when given.
SaleProduct cartLine(const char* id, rec::Number quantity, double amount, std::optional<double> promo = std::nullopt);
