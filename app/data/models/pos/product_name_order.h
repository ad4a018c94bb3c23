#pragma once

#include "app/data/models/pos/store_product_model.h"
#include "app/data/models/pos/shared_products.h"

#include <QFuture>

#include <vector>

// The products of several lists in one list sorted by name without regard to case (their
// lower-case names compared); equal names keep their order, list after list. Each product is
// moved once; the lower-case names of a long list are made on the work pool at once.
std::vector<ProductModel> productsSortedByLowerName(std::vector<std::vector<ProductModel>> lists);

// A copy of the list sorted so on the work pool, ready to share: a catalogue of many thousand
// names takes longer than a frame to sort (or copy), and the hand-over is then O(1).
QFuture<ProductList> sortedByLowerNameInBackground(ProductList products);
