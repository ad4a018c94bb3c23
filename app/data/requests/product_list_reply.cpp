#include "app/data/requests/product_list_reply.h"

#include "app/data/requests/reply_decoder.h"
#include "app/data/requests/reply_shapes.h"

std::vector<ProductModel> productListFromReply(const char* operation, const HttpReply& reply, bool* wellFormed)
{
    const rec::Json decoded = ReplyDecoder::decodeJsonResponse(reply);
    return ReplyShapes::lenientList(operation, "product", decoded, {"data", "products", "items"}, ProductModel::fromMap,
                                    wellFormed);
}
