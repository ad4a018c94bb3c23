#include "app/data/models/pos/sale_product.h"

#include <algorithm>
#include <initializer_list>

using rec::at;
using rec::fallback;

namespace {

// An amount of a line: absent stays absent; a value that is no amount (a negative, 1e308, NaN,
// text) fails the read, never dropped or taken as another price. It is held to the limit as a
// quantity is, not to the franc: a sale's request line of a package carries its share of the
// package's price, which may be a fraction of a franc, and a queued sale must read back whole. A
// cart's line is held to the franc besides (PosCartNotifier::isSaneLine).
std::optional<double> lineAmount(const rec::Value& v)
{
    const std::optional<rec::Number> n = rec::optUnsignedQuantity(v);
    return n ? std::optional<double>(n->toDouble()) : std::nullopt;
}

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
    p.quantity = rec::unsignedQuantity(at(m, "Quantity"));
    p.promoPrice = lineAmount(at(m, "PromoPrice"));
    p.productAmount = lowestPositive({p.promoPrice, lineAmount(at(m, "ProductAmount")),
                                      lineAmount(fallback(m, {"SellingPrice", "sellingPrice"}))});
    p.isFromPos = rec::boolean(at(m, "IsFromPos"), true);
    p.withConsigne = rec::untyped(fallback(m, {"WithConsigne", "withConsigne"})) == rec::Json(true);
    p.containerProductId = rec::anyText(fallback(m, {"ContainerProductId", "containerProductId"}), true);
    p.unitDeposit = lineAmount(fallback(m, {"UnitDeposit", "unitDeposit"}));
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
