/*
 * Reads, writes, hashes and prints one product line, the middle level of an order: OrderModel
 * calls it for each of its lines, and it calls SupplementModel for each extra. Optional members
 * keep an absent gift reason, image or variant apart from an empty text. The text form built here
 * ends up inside the order's own text, so a change to it also changes how orders are recognised.
 */
#include "app/data/models/store_and_restaurant/order_product_model.h"

OrderProductModel OrderProductModel::fromMap(const rec::Json& m)
{
    // Starts from the member defaults and fills them one key at a time; the record is returned
    // only once the required list at the end has been read.
    OrderProductModel r;
    r.quantity = rec::unsignedQuantity(rec::at(m, "quantity"));
    r.isGift = rec::boolean(rec::at(m, "isGift"));
    r.giftReason = rec::optText(rec::at(m, "giftReason"));
    r.productAmount = rec::unsignedAmount(rec::at(m, "productAmount"));
    r.productId = rec::text(rec::at(m, "productId"));
    r.image = rec::optText(rec::at(m, "image"));
    r.productName = rec::text(rec::at(m, "productName"));
    r.isservice = rec::boolean(rec::at(m, "isservice"));
    r.productComment = rec::text(rec::at(m, "productComment"));
    r.variant = rec::optText(rec::at(m, "variant"));
    r.isSupplement = rec::boolean(rec::at(m, "isSupplement"));
    r.sellingprice = rec::unsignedAmount(rec::at(m, "sellingprice"));
    r.supplementFormatage = rec::text(rec::at(m, "supplementFormatage"));
    // The list is required even for a line with no extras: an empty array reads as no supplements,
    // while a missing one makes the line unreadable.
    r.supplements = rec::requiredList(rec::at(m, "supplements"), SupplementModel::fromMap);
    return r;
}

// The optional members are written without a test, so their keys are set in the map even when they
// hold nothing.
rec::Json OrderProductModel::toMap() const
{
    rec::Json m = rec::Json::object();
    m["quantity"] = rec::json(quantity);
    m["isGift"] = rec::json(isGift);
    m["giftReason"] = rec::json(giftReason);
    m["productAmount"] = rec::json(productAmount);
    m["productId"] = rec::json(productId);
    m["image"] = rec::json(image);
    m["productName"] = rec::json(productName);
    m["isservice"] = rec::json(isservice);
    m["productComment"] = rec::json(productComment);
    m["variant"] = rec::json(variant);
    m["isSupplement"] = rec::json(isSupplement);
    m["sellingprice"] = rec::json(sellingprice);
    m["supplementFormatage"] = rec::json(supplementFormatage);
    m["supplements"] = rec::json(supplements);
    return m;
}

QString OrderProductModel::toJson() const
{
    return rec::dump(toMap());
}

// The list of supplements counts too, so two lines that differ only in an extra are unequal and
// are hashed from different values.
size_t OrderProductModel::hashCode() const
{
    return rec::hashAll(quantity, isGift, giftReason, productAmount, productId, image, productName, isservice,
                        productComment, variant, isSupplement, sellingprice, supplementFormatage, supplements);
}

QString OrderProductModel::toString() const
{
    return rec::TextForm("OrderProductModel")
        .field("quantity", quantity)
        .field("isGift", isGift)
        .field("giftReason", rec::quoted(giftReason))
        .field("productAmount", productAmount)
        .field("productId", rec::quoted(productId))
        .field("image", rec::quoted(image))
        .field("productName", rec::quoted(productName))
        .field("isservice", isservice)
        .field("productComment", rec::quoted(productComment))
        .field("variant", rec::quoted(variant))
        .field("isSupplement", isSupplement)
        .field("sellingprice", sellingprice)
        .field("supplementFormatage", rec::quoted(supplementFormatage))
        .field("supplements", supplements)
        .str();
}
