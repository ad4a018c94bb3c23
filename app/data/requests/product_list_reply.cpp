#include "app/data/requests/product_list_reply.h"

#include "app/data/requests/reply_decoder.h"
#include "app/data/requests/reply_shapes.h"

std::vector<ProductModel> productListFromReply(const char* operation, const HttpReply& reply, bool* whole)
{
    const std::initializer_list<std::string_view> kListKeys = {"data", "products", "items"};
    if (const std::optional<QByteArray> body = ReplyDecoder::bodyNeedingNoRepair(reply)) {
        const std::string_view text(body->constData(), size_t(body->size()));
        if (auto scanned = ReplyShapes::scannedLenientList<ProductModel>(operation, "product", text, kListKeys, whole))
            return std::move(*scanned);
    }
    const rec::Json decoded = ReplyDecoder::decodeJsonResponse(reply);
    return ReplyShapes::lenientList(operation, "product", decoded, kListKeys, ProductModel::fromMap,
                                    whole);
}
