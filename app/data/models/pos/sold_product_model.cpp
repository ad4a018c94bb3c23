/*
 * Reads a sold line from a map whose keys come in several spellings, settles its unit price, and
 * writes it back in one spelling. fromMap collects the two raw prices and the rate, then either
 * passes them through effectivePrice or, when the map carries the marker that toMap sets, takes
 * the prices as they stand. That marker is what makes writing and reading again repeatable, so the
 * two functions must change together.
 */
#include "app/data/models/pos/sold_product_model.h"

using rec::anyText;
using rec::anyTextOr;
using rec::asBool;
using rec::asNum;
using rec::firstPresent;

namespace {

rec::Value amountInput(const rec::Json& m)
{
    // productAmount comes first because toMap writes that key. The selling price names serve as a
    // substitute: a map with only sellingPrice 500 gives 500 both here and in sellingPriceInput.
    return firstPresent(m, {"productAmount", "ProductAmount", "sellingPrice", "SellingPrice"});
}

rec::Value sellingPriceInput(const rec::Json& m)
{
    // The all-lowercase name leads because toMap writes it, so a written line gets each of its two
    // prices back in its own member even when they differ.
    return firstPresent(m, {"sellingprice", "sellingPrice", "Sellingprice", "SellingPrice", "ProductAmount"});
}

} // namespace

rec::Number SoldProductModel::effectivePrice(const rec::Number& amount, const rec::Number& sellingPrice,
                                             const rec::Number& rate)
{
    // The rate applies to the amount, and to the selling price only when there is no positive
    // amount: amount 1000 at 20 percent gives 800 whatever the selling price, and amount 0 with
    // selling price 500 at 10 percent gives 450.
    if (rate.isPositive()) {
        const rec::Number base = amount.isPositive() ? amount : sellingPrice;
        const rec::Number promoted(base.toDouble() * (1 - rate.toDouble() / 100));
        // A rate of 100 or more leaves nothing positive, so the choice falls through to the prices
        // without the rate.
        if (promoted.isPositive())
            return promoted;
    }
    // Without a usable promotion the lower positive price wins: 1000 and 900 give 900. On a tie
    // the amount is returned.
    if (amount.isPositive() && sellingPrice.isPositive())
        return sellingPrice.toDouble() < amount.toDouble() ? sellingPrice : amount;
    if (amount.isPositive())
        return amount;
    if (sellingPrice.isPositive())
        return sellingPrice;
    return 0;
}

SoldProductModel SoldProductModel::fromMap(const rec::Json& m)
{
    SoldProductModel p;
    p.quantity = rec::asUnsignedQuantity(firstPresent(m, {"quantity", "Quantity"}));
    p.isGift = asBool(firstPresent(m, {"isGift", "IsGift"}));
    p.giftReason = anyText(firstPresent(m, {"giftReason", "GiftReason"}));
    p.promoRate = asNum(firstPresent(m, {"promoRate", "PromoRate"}));
    // Both prices are checked before the marker is looked at, so an impossible price fails the
    // read in either case.
    const rec::Number amount = rec::asUnsignedAmount(amountInput(m));
    const rec::Number sellingPrice = rec::asUnsignedAmount(sellingPriceInput(m));
    // Without this test a line of 1000 at 20 percent, written as 800, would come back as 640. The
    // two prices also stay separate here, since copyWith may have changed just one.
    if (asBool(rec::at(m, pricesAfterPromotionKey))) {
        p.productAmount = amount;
        p.sellingprice = sellingPrice;
    } else {
        p.productAmount = p.sellingprice = effectivePrice(amount, sellingPrice, p.promoRate);
    }
    p.productId = anyTextOr(firstPresent(m, {"productId", "ProductId", "Productid"}));
    p.image = anyText(firstPresent(m, {"image", "Image"}));
    p.productName = anyTextOr(firstPresent(m, {"productName", "ProductName", "Name"}));
    p.isservice = asBool(firstPresent(m, {"isservice", "isService", "Isservice", "IsService"}));
    p.productComment = anyTextOr(firstPresent(m, {"productComment", "ProductComment"}));
    p.variant = rec::untyped(firstPresent(m, {"variant", "Variant"}));
    p.isSupplement = asBool(firstPresent(m, {"isSupplement", "IsSupplement"}));
    p.saleDetailId = anyTextOr(firstPresent(m, {"saleDetailId", "SaleDetailId"}));
    p.isNew = asBool(firstPresent(m, {"isNew", "IsNew"}));
    p.isUpdate = asBool(firstPresent(m, {"isUpdate", "IsUpdate"}));
    p.isCancelled = asBool(firstPresent(m, {"isCancelled", "IsCancelled"}));
    p.status = anyText(firstPresent(m, {"status", "Status"}));
    return p;
}

rec::Json SoldProductModel::toMap() const
{
    rec::Json m = rec::Json::object();
    m["quantity"] = rec::json(quantity);
    m["isGift"] = rec::json(isGift);
    m["giftReason"] = rec::json(giftReason);
    m["productAmount"] = rec::json(productAmount);
    m["sellingprice"] = rec::json(sellingprice);
    m["productId"] = rec::json(productId);
    m["image"] = rec::json(image);
    m["productName"] = rec::json(productName);
    m["isservice"] = rec::json(isservice);
    m["productComment"] = rec::json(productComment);
    m["variant"] = rec::json(variant);
    m["isSupplement"] = rec::json(isSupplement);
    m["saleDetailId"] = rec::json(saleDetailId);
    m["isNew"] = rec::json(isNew);
    m["isUpdate"] = rec::json(isUpdate);
    m["isCancelled"] = rec::json(isCancelled);
    m["status"] = rec::json(status);
    m["promoRate"] = rec::json(promoRate);
    // Set on each written line, with or without a promotion, because the prices held are already
    // settled.
    m[pricesAfterPromotionKey] = true;
    return m;
}

QString SoldProductModel::toJson() const
{
    return rec::dump(toMap());
}

SoldProductModel SoldProductModel::copyWith(std::optional<double> newSellingprice) const
{
    // Only sellingprice changes; productAmount and promoRate stay. From 800 and 800, a new price
    // of 700 gives 800 and 700, and the rate is not applied again.
    SoldProductModel copy = *this;
    rec::replaceIfGiven(copy.sellingprice, newSellingprice);
    return copy;
}

size_t SoldProductModel::hashCode() const
{
    // Lists the same members as the defaulted operator==, so equal lines hash equally. A new
    // member joins the comparison by itself but has to be added here by hand.
    return rec::hashAll(quantity, isGift, giftReason, productAmount, sellingprice, productId, image, productName,
                        isservice, productComment, variant, isSupplement, saleDetailId, isNew, isUpdate, isCancelled,
                        status, promoRate);
}

QString SoldProductModel::toString() const
{
    return rec::TextForm("SoldProduct")
        .field("quantity", quantity)
        .field("isGift", isGift)
        .field("giftReason", giftReason)
        .field("productAmount", productAmount)
        .field("sellingprice", sellingprice)
        .field("productId", productId)
        .field("image", image)
        .field("productName", productName)
        .field("isservice", isservice)
        .field("productComment", productComment)
        .field("variant", variant)
        .field("isSupplement", isSupplement)
        .field("saleDetailId", saleDetailId)
        .field("isNew", isNew)
        .field("isUpdate", isUpdate)
        .field("isCancelled", isCancelled)
        .field("status", status)
        .field("promoRate", promoRate)
        .str();
}
