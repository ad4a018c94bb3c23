#include "app/data/requests/product_list_reply.h"

#include "app/data/requests/reply_decoder.h"
#include "app/data/requests/reply_shapes.h"

#include <algorithm>

namespace {

// A price the backend sends below zero is no price: the product is left out as one that does not
// read. (The record itself reads it, so that a copy kept before is still read, its product shown
// not for sale.)
std::vector<ProductModel> withoutPricesBelowZero(const char* operation, std::vector<ProductModel> products, bool* whole)
{
    const auto priced = std::remove_if(products.begin(), products.end(), [operation, whole](const ProductModel& product) {
        const bool belowZero = product.sellingPrice.toDouble() < 0 || product.coastPrice.toDouble() < 0
                               || product.discountPrice.toDouble() < 0
                               || (product.minimumPrice && product.minimumPrice->toDouble() < 0);
        if (belowZero) {
            ReplyShapes::logMalformedItem(operation, "product",
                                          rec::TypeError("a price below zero for product '" + rec::toStd(product.productId) + "'"));
            if (whole)
                *whole = false;
        }
        return belowZero;
    });
    products.erase(priced, products.end());
    return products;
}

} // namespace

std::vector<ProductModel> productListFromReply(const char* operation, const HttpReply& reply, bool* whole)
{
    const std::initializer_list<std::string_view> kListKeys = {"data", "products", "items"};
    if (const std::optional<QByteArray> body = ReplyDecoder::bodyNeedingNoRepair(reply)) {
        const std::string_view text(body->constData(), size_t(body->size()));
        if (auto scanned = ReplyShapes::scannedLenientList<ProductModel>(operation, "product", text, kListKeys, whole))
            return withoutPricesBelowZero(operation, std::move(*scanned), whole);
    }
    const rec::Json decoded = ReplyDecoder::decodeJsonResponse(reply);
    return withoutPricesBelowZero(
        operation, ReplyShapes::lenientList(operation, "product", decoded, kListKeys, ProductModel::fromMap, whole), whole);
}
