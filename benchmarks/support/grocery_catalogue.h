#pragma once

#include "app/data/models/pos/store_product_model.h"

#include <vector>

namespace bench {

// A grocer's catalogue of `count` products: ten kinds of goods, a seventh of them "huilé",
// numbered names, prices from 250 to 649, no pictures.
std::vector<ProductModel> groceryCatalogue(int count);

} // namespace bench
