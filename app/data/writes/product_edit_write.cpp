#include "app/data/writes/product_edit_write.h"

#include "app/data/requests/api_requests.h"
#include "app/data/writes/stock_supply_write.h"
#include "app/data/writes/write_kinds.h"

#include <cmath>

namespace {

std::optional<double> numberAt(const rec::Json& object, const char* key)
{
    if (!object.is_object())
        return std::nullopt;
    const auto value = object.find(key);
    if (value == object.end() || !value->is_number())
        return std::nullopt;
    return value->get<double>();
}

// A whole stock keeps its integer form ("12", not "12.0").
rec::Number stockNumber(double stock)
{
    if (std::trunc(stock) == stock && std::abs(stock) < 9.0e15)
        return rec::Number(qint64(stock));
    return rec::Number(stock);
}

} // namespace

namespace ProductEditWrite {

namespace {

// The product with the stock the identity tells; nothing is sent without one.
QCoro::Task<SentWrite> sendWithStock(QString reference, CreateProductModel model, rec::Json entered)
{
    const std::optional<double> stock = stockSent(entered);
    if (!stock)
        co_return SentWrite::notSent();
    model.quantity = stockNumber(*stock);
    co_return co_await ApiRequests::sendProductUpdate(reference, model);
}

} // namespace

rec::Json identity(const QString& productId, const CreateProductModel& model, std::optional<double> typedStock)
{
    return rec::Json{{"productId", productId.toStdString()},
                     {"typedStock", typedStock ? rec::Json(*typedStock) : rec::Json()},
                     {"name", model.name.trimmed().toStdString()},
                     {"sellingPrice", model.sellingPrice}};
}

std::optional<double> stockSent(const rec::Json& identity)
{
    if (const std::optional<double> typed = numberAt(identity, "typedStock"))
        return typed;
    const auto before = identity.is_object() ? identity.find("before") : identity.end();
    return before != identity.end() ? numberAt(*before, "stock") : std::nullopt;
}

WriteOrder order(const QString& productId, const QString& reference, CreateProductModel model, std::optional<double> typedStock)
{
    WriteOrder order;
    order.kind = QString::fromLatin1(UnsettledKind::productEdit);
    order.target = StockSupplyWrite::target(productId);
    order.identity = identity(productId, model, typedStock);
    order.send = [reference, model](rec::Json entered) { return sendWithStock(reference, model, std::move(entered)); };
    return order;
}

QCoro::Task<WriteLookUp<rec::Json>> lookUp(UnsettledWrite write)
{
    const std::optional<double> sent = stockSent(write.identity);
    const QString productId = QString::fromStdString(write.identity.value("productId", std::string()));
    if (!sent || productId.isEmpty())
        co_return WriteLookUp<rec::Json>::noAnswer();
    const std::optional<std::vector<ProductModel>> products = co_await ApiRequests::getAllProducts();
    if (!products)
        co_return WriteLookUp<rec::Json>::noAnswer();
    const QString name = QString::fromStdString(write.identity.value("name", std::string())).trimmed();
    const std::optional<double> price = numberAt(write.identity, "sellingPrice");
    for (const ProductModel& product : *products) {
        if (product.productId != productId)
            continue;
        // The stock, name and price sent are all there: the save was recorded (or one alike).
        const bool sameStock = std::abs(product.quantity.toDouble() - *sent) < 1e-9;
        const bool sameName = name.isEmpty() || product.name.trimmed() == name;
        const bool samePrice = !price || std::abs(product.sellingPrice.toDouble() - *price) < 0.005;
        if (sameStock && sameName && samePrice)
            co_return WriteLookUp<rec::Json>::found(rec::Json{{"productId", productId.toStdString()}, {"stock", *sent}});
    }
    co_return WriteLookUp<rec::Json>::noAnswer();
}

WriteKind writeKind()
{
    WriteKind kind;
    kind.name = QString::fromLatin1(UnsettledKind::productEdit);
    kind.readBefore = &StockSupplyWrite::stockBefore;
    kind.lookUp = &lookUp;
    return kind;
}

} // namespace ProductEditWrite
