/*
 * Reads returnable containers from either form of the list reply, accepting several spellings of
 * each key.
 */
#include "app/data/models/pos/consigne_container_model.h"

ConsigneContainer ConsigneContainer::fromMap(const rec::Json& m)
{
    ConsigneContainer r;
    r.productId = rec::anyText(rec::fallback(m, {"Productid", "productid", "ProductId", "productId"})).value_or(QString());
    r.name = rec::anyText(rec::fallback(m, {"Name", "name"})).value_or(QString());
    r.consigneAmount = rec::optAsUnsignedAmount(rec::fallback(m, {"ConsigneAmount", "consigneAmount"}));
    return r;
}

std::vector<ConsigneContainer> ConsigneContainer::listFromReply(const rec::Json& reply)
{
    // Both [{...}] and {"data": [{...}]} lead to the same list; only an object is searched for
    // "data".
    const rec::Value items = reply.is_object() ? rec::at(reply, "data") : rec::Value(&reply, "data");
    return rec::list(items, ConsigneContainer::fromMap);
}
