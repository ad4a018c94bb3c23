#pragma once

#include "app/data/models/pos/store_product_model.h"
#include "app/data/requests/http_transport.h"

#include <vector>

// The products of a catalogue reply (all products, a product's variants): the repaired JSON, a
// list or a list wrapped under "data", "products" or "items". Products the reader refuses, and
// products priced below zero, are left out and logged "<operation>: skip malformed product item:
// <error>"; a reply of another
// shape gives no products and its line. whole, when given, is false for both: what was read is
// not the catalogue. Throws when the reply is not JSON.
std::vector<ProductModel> productListFromReply(const char* operation, const HttpReply& reply,
                                               bool* whole = nullptr);
RECORD_READER(productListFromReply("fuzz", reply))
