#include "app/data/models/pos/sale_product.h"

#include <algorithm>
#include <initializer_list>

using rec::at;
using rec::fallback;

namespace {

// The lowest of the prices that are given and greater than 0; 0 when there is none.
double lowestPositive(std::initializer_list<std::optional<double>> prices)
{
    std::optional<double> lowest;
    for (const std::optional<double>& price : prices)
        if (price && *price > 0)
            lowest = lowest ? std::min(*lowest, *price) : *price;
    return lowest.value_or(0.0);
}

} // namespace

SaleProduct SaleProduct::fromMap(const rec::Json& m)
{
    SaleProduct p;
    p.productId = rec::requiredText(at(m, "Productid"));
    p.name = rec::text(at(m, "Name"));
    p.quantity = rec::number(at(m, "Quantity"));
    p.promoPrice = rec::optReal(at(m, "PromoPrice"));
    p.productAmount = lowestPositive({p.promoPrice, rec::optReal(at(m, "ProductAmount")),
                                      rec::optReal(fallback(m, {"SellingPrice", "sellingPrice"}))});
    p.isFromPos = rec::boolean(at(m, "IsFromPos"), true);
    p.withConsigne = rec::untyped(fallback(m, {"WithConsigne", "withConsigne"})) == rec::Json(true);
    p.containerProductId = rec::anyText(fallback(m, {"ContainerProductId", "containerProductId"}), true);
    p.unitDeposit = rec::optReal(fallback(m, {"UnitDeposit", "unitDeposit"}));
    return p;
}

rec::Json SaleProduct::toMap() const
{
    rec::Json m = rec::Json::object();
    m["Productid"] = rec::json(productId);
    m["Name"] = rec::json(name);
    m["Quantity"] = rec::json(quantity);
    m["ProductAmount"] = rec::json(productAmount);
    m["IsFromPos"] = rec::json(isFromPos);
    m["PromoPrice"] = rec::json(promoPrice);
    m["WithConsigne"] = rec::json(withConsigne);
    if (containerProductId && !containerProductId->isEmpty())
        m["ContainerProductId"] = rec::json(containerProductId);
    if (unitDeposit)
        m["UnitDeposit"] = rec::json(unitDeposit);
    return m;
}

QString SaleProduct::toJson() const
{
    return rec::dump(toMap());
}

SaleProduct SaleProduct::copyWith(std::optional<double> newProductAmount, std::optional<rec::Number> newQuantity) const
{
    SaleProduct copy = *this;
    rec::replaceIfGiven(copy.productAmount, newProductAmount);
    rec::replaceIfGiven(copy.quantity, newQuantity);
    return copy;
}

size_t SaleProduct::hashCode() const
{
    return rec::hashAll(productId, name, quantity, productAmount, isFromPos, promoPrice, withConsigne,
                        containerProductId, unitDeposit);
}

QString SaleProduct::toString() const
{
    return rec::TextForm("SaleProduct")
        .field("productId", productId)
        .field("name", name)
        .field("quantity", quantity)
        .field("productAmount", productAmount)
        .field("isFromPos", isFromPos)
        .field("promoPrice", promoPrice)
        .str();
}
