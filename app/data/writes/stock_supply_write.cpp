/*
 * Sends a stock supply and later recognises it by the product's stock. `stockBefore` records the
 * stock ahead of the send, `order` keeps the product and the quantity in the identity, and
 * `lookUp` checks that the stock now is the sum of the two. Both readings pass through `stockNow`
 * and `productNow`, which search the full product list.
 */
#include "app/data/writes/stock_supply_write.h"

#include "app/data/requests/catalogue_requests.h"
#include "app/data/writes/write_kinds.h"
#include "app/data/writes/write_pipeline.h"

#include <cmath>

namespace {

QString productIdOf(const rec::Json& identity)
{
    return QString::fromStdString(identity.value("productId", std::string()));
}

// The product's stock in the backend's list now; none when the list did not come or does not
// hold the product.
QCoro::Task<std::optional<double>> stockNow(QString productId)
{
    // A quantity that is NaN or infinite counts as not known, since no sum could be checked
    // against it.
    const std::optional<ProductModel> product = co_await StockSupplyWrite::productNow(std::move(productId));
    if (!product || !std::isfinite(product->quantity.toDouble()))
        co_return std::nullopt;
    co_return product->quantity.toDouble();
}

// The stock read just before the send: the pipeline's evidence, else what an older sheet kept.
std::optional<double> stockBeforeOf(const rec::Json& identity)
{
    // Once "before" is an object it decides alone: without a numeric "stock" in it the answer is
    // none, even if the identity also holds "stockBefore".
    if (const auto before = identity.find("before"); before != identity.end() && before->is_object()) {
        if (const auto stock = before->find("stock"); stock != before->end() && stock->is_number())
            return stock->get<double>();
        return std::nullopt;
    }
    if (const auto stock = identity.find("stockBefore"); stock != identity.end() && stock->is_number())
        return stock->get<double>();
    return std::nullopt;
}

} // namespace

namespace StockSupplyWrite {

// The product is returned as a copy, because the list it was found in ends with this coroutine.
QCoro::Task<std::optional<ProductModel>> productNow(QString productId)
{
    const std::optional<std::vector<ProductModel>> products = co_await CatalogueRequests::getAllProducts();
    if (!products || productId.isEmpty())
        co_return std::nullopt;
    for (const ProductModel& product : *products) {
        if (product.productId == productId)
            co_return product;
    }
    co_return std::nullopt;
}

QString target(const QString& productId)
{
    return QStringLiteral("product:") + productId;
}

rec::Json identity(const QString& productId, double quantity)
{
    return rec::Json{{"productId", productId.toStdString()}, {"quantity", quantity}};
}

QCoro::Task<std::optional<rec::Json>> stockBefore(rec::Json identity)
{
    const std::optional<double> stock = co_await stockNow(productIdOf(identity));
    if (!stock)
        co_return std::nullopt;
    co_return rec::Json{{"stock", *stock}};
}

QCoro::Task<WriteLookUp<rec::Json>> lookUp(UnsettledWrite write)
{
    const std::optional<double> before = stockBeforeOf(write.identity);
    // NaN stands for a missing quantity, as 0 would pass for a real one and make an unchanged
    // stock look like a supply found.
    const double quantity = write.identity.value("quantity", std::nan(""));
    if (!before || std::isnan(quantity))
        co_return WriteLookUp<rec::Json>::noAnswer();
    const std::optional<double> now = co_await stockNow(productIdOf(write.identity));
    // With 10 before and 5 sent, 15 now is found; 14, after a sale of one, gives no answer. The
    // small tolerance allows for sums of doubles such as 0.1 + 0.2, which is not exactly 0.3.
    if (now && std::abs(*now - (*before + quantity)) < 1e-9)
        co_return WriteLookUp<rec::Json>::found(rec::Json{{"productId", productIdOf(write.identity).toStdString()}, {"stock", *now}});
    co_return WriteLookUp<rec::Json>::noAnswer();
}

WriteKind writeKind()
{
    WriteKind kind = WriteKind::named(StockSupplyWrite::kind, "L'approvisionnement", false, "The stock supply");
    kind.askedByItsScreen = true; // its screen asks before sending on its target again
    kind.readBefore = &stockBefore;
    kind.lookUp = &lookUp;
    return kind;
}

WriteOrder order(const QString& productId, qint64 quantity)
{
    WriteOrder order;
    order.kind = QString::fromLatin1(kind);
    order.target = target(productId);
    // The identity keeps the quantity as a double, the type `lookUp` adds to the stock, while the
    // request carries the whole number.
    order.identity = identity(productId, static_cast<double>(quantity));
    order.send = [quantity, productId](rec::Json) { return CatalogueRequests::sendSupply(quantity, productId); };
    return order;
}

} // namespace StockSupplyWrite
