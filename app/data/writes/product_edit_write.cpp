/*
 * Sends a whole product with a stock settled just before the send, and later judges from the
 * product list whether that save was recorded. The order's identity holds the typed stock and the
 * fields sent; what productBefore reads is expected under its "before" key, where stockSent and
 * lookUp find it. fieldsSent and fieldsHeld write two different models under the same keys and in
 * the same forms: a changed field whose key fieldsHeld lacks would keep the look-up from ever
 * finding the save.
 */
#include "app/data/writes/product_edit_write.h"

#include "app/data/requests/catalogue_requests.h"
#include "app/data/writes/field_values.h"
#include "app/data/writes/stock_supply_write.h"
#include "app/data/writes/write_kinds.h"

#include <cmath>

namespace {

using rec::Json;

std::optional<double> numberAt(const Json& object, const char* key)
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
    // Below 9.0e15 a whole double is exact and fits a qint64, so the cast loses nothing. A NaN
    // fails the first test and an infinity the second, so neither reaches the cast.
    if (std::trunc(stock) == stock && std::abs(stock) < 9.0e15)
        return rec::Number(qint64(stock));
    return rec::Number(stock);
}

Json text(const std::optional<QString>& value)
{
    // An absent text and an empty one both give an empty string, which is why fieldsSent tests for
    // absence itself where a field left out must be null.
    return rec::toStd(value.value_or(QString()).trimmed());
}

Json number(const std::optional<double>& value)
{
    return value ? Json(*value) : Json();
}

// A cost price as typed ("1 200", "1200.5"): its number, none when it does not read.
std::optional<double> typedNumber(const std::optional<QString>& typed)
{
    if (!typed)
        return std::nullopt;
    QString digits = typed->trimmed();
    // "1 200,50" becomes "1200.50" and reads as 1200.5; an empty text does not read and gives
    // none.
    digits.remove(QLatin1Char(' '));
    digits.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double value = digits.toDouble(&ok);
    return ok ? std::optional<double>(value) : std::nullopt;
}

// What the save sends that the product list reads back, as comparable values (texts trimmed,
// numbers as reals); a field the save leaves out is null.
Json fieldsSent(const CreateProductModel& model)
{
    Json fields = Json::object();
    // A numeric reference is turned into text, because the product list holds it as a string.
    fields["reference"] = model.reference.is_string() ? Json(rec::toStd(rec::fromStd(model.reference.get<std::string>()).trimmed()))
                          : model.reference.is_number() ? Json(rec::toStd(rec::Number(model.reference.get<double>()).toString()))
                                                        : Json();
    fields["name"] = text(model.name);
    fields["description"] = model.description ? text(model.description) : Json();
    fields["categoryCode"] = text(model.productCategoryCode);
    fields["sellingPrice"] = model.sellingPrice;
    fields["minimumPrice"] = number(model.minimumPrice);
    // A cost price that does not read becomes null here, so fieldsChanged skips it and the look-up
    // does not compare it.
    fields["coastPrice"] = number(typedNumber(model.coastPrice));
    fields["loyalityPoint"] = model.loyalityPoint ? Json(double(*model.loyalityPoint)) : Json();
    fields["isService"] = model.isService;
    fields["isSellable"] = model.isSellable;
    fields["unitId"] = model.beneficiaryUnitId ? text(model.beneficiaryUnitId) : Json();
    fields["isDecimal"] = model.isDecimal;
    fields["isConsigne"] = model.isConsigne;
    fields["consigneAmount"] = number(model.consigneAmount);
    fields["containerProductId"] = model.containerProductId ? text(model.containerProductId) : Json();
    fields["parentProductId"] = model.parentProductId ? text(model.parentProductId) : Json();
    return fields;
}

// The same fields as the product list holds them.
Json fieldsHeld(const ProductModel& product)
{
    Json fields = Json::object();
    fields["reference"] = rec::toStd(product.reference.trimmed());
    fields["name"] = rec::toStd(product.name.trimmed());
    fields["description"] = text(product.description);
    fields["categoryCode"] = text(product.productCategoryCode);
    fields["sellingPrice"] = product.sellingPrice.toDouble();
    fields["minimumPrice"] = product.minimumPrice ? Json(product.minimumPrice->toDouble()) : Json();
    fields["coastPrice"] = product.coastPrice.toDouble();
    fields["loyalityPoint"] = product.loyalityPoint.toDouble();
    fields["isService"] = product.isService;
    fields["isSellable"] = product.isSellable;
    fields["unitId"] = text(product.beneficiaryUnitId);
    fields["isDecimal"] = product.isDecimal;
    fields["isConsigne"] = product.isConsigne;
    fields["consigneAmount"] = product.consigneAmount ? Json(product.consigneAmount->toDouble()) : Json();
    fields["containerProductId"] = text(product.containerProductId);
    fields["parentProductId"] = text(product.parentProductId);
    return fields;
}

// The fields the save changes: those it sends (not null) that `before` held otherwise; all it
// sends when nothing was read before.
Json fieldsChanged(const Json& sent, const Json* before)
{
    Json changed = Json::object();
    for (const auto& [key, value] : sent.items()) {
        if (value.is_null())
            continue;
        // With no `before`, `was` is only a placeholder taken from `sent`: the test on `before`
        // must stay first, so that it is neither compared with another object's end nor
        // dereferenced. For example, a name "Tea" and price 500 held before, against "Tea", 550
        // and a null description sent, leave only the price 550.
        const auto was = before ? before->find(key) : sent.end();
        if (!before || was == before->end() || !sameFieldValue(*was, value))
            changed[key] = value;
    }
    return changed;
}

// Each of the fields holds its value in `held`.
bool holdsAll(const Json& fields, const Json& held)
{
    // An empty set of fields is held by any product, so lookUp has to check separately that the
    // save changes something.
    for (const auto& [key, value] : fields.items()) {
        const auto found = held.find(key);
        if (found == held.end() || !sameFieldValue(*found, value))
            return false;
    }
    return true;
}

const Json* objectAt(const Json& object, const char* key)
{
    if (!object.is_object())
        return nullptr;
    // The pointer returned looks into `object` itself, so it holds only while that object lives
    // unchanged.
    const auto found = object.find(key);
    return found != object.end() && found->is_object() ? &*found : nullptr;
}

QString productIdOf(const Json& identity)
{
    return QString::fromStdString(identity.value("productId", std::string()));
}

} // namespace

namespace ProductEditWrite {

namespace {

// The product with the stock the identity tells; nothing is sent without one.
QCoro::Task<SentWrite> sendWithStock(QString reference, CreateProductModel model, Json entered)
{
    // Without a typed stock, `entered` must already carry "before"; if that read gave nothing, the
    // save stops here, since the product cannot be sent without overwriting its stock with a
    // guess.
    const std::optional<double> stock = stockSent(entered);
    if (!stock)
        co_return SentWrite::notSent();
    model.quantity = stockNumber(*stock);
    co_return co_await CatalogueRequests::sendProductUpdate(reference, model);
}

} // namespace

Json identity(const QString& productId, const CreateProductModel& model, std::optional<double> typedStock)
{
    return Json{{"productId", productId.toStdString()},
                {"typedStock", typedStock ? Json(*typedStock) : Json()},
                {"name", model.name.trimmed().toStdString()},
                {"sellingPrice", model.sellingPrice},
                {"fields", fieldsSent(model)}};
}

std::optional<double> stockSent(const Json& identity)
{
    // A typed 0 is a value like any other: with 12 held, typing 0 sends 0, while typing nothing
    // sends 12.
    if (const std::optional<double> typed = numberAt(identity, "typedStock"))
        return typed;
    const auto before = identity.is_object() ? identity.find("before") : identity.end();
    return before != identity.end() ? numberAt(*before, "stock") : std::nullopt;
}

QCoro::Task<std::optional<Json>> productBefore(Json identity)
{
    const std::optional<ProductModel> product = co_await StockSupplyWrite::productNow(productIdOf(identity));
    // JSON has no form for a NaN or infinite number, so such a stock counts as nothing read.
    if (!product || !std::isfinite(product->quantity.toDouble()))
        co_return std::nullopt;
    co_return Json{{"stock", product->quantity.toDouble()}, {"fields", fieldsHeld(*product)}};
}

WriteOrder order(const QString& productId, const QString& reference, CreateProductModel model, std::optional<double> typedStock)
{
    WriteOrder order;
    order.kind = QString::fromLatin1(ProductEditWrite::kind);
    order.target = StockSupplyWrite::target(productId);
    order.identity = identity(productId, model, typedStock);
    // The lambda passes copies to sendWithStock, whose coroutine frame keeps them across its
    // await, so the request does not depend on the captures staying alive.
    order.send = [reference, model](Json entered) { return sendWithStock(reference, model, std::move(entered)); };
    return order;
}

QCoro::Task<WriteLookUp<Json>> lookUp(UnsettledWrite write)
{
    // The stock is worked out from the identity by the same function as at the send, so both agree
    // on it without its being stored apart.
    const std::optional<double> sent = stockSent(write.identity);
    const QString productId = productIdOf(write.identity);
    if (!sent || productId.isEmpty())
        co_return WriteLookUp<Json>::noAnswer();
    const std::optional<ProductModel> product = co_await StockSupplyWrite::productNow(productId);
    if (!product)
        co_return WriteLookUp<Json>::noAnswer();
    const bool sameStock = std::abs(product->quantity.toDouble() - *sent) < 1e-9;
    const Json* fields = objectAt(write.identity, "fields");
    const Json* before = objectAt(write.identity, "before");
    const Json* fieldsBefore = before ? objectAt(*before, "fields") : nullptr;
    bool found = false;
    if (fields) {
        // Told by what it changes: each field it sends that differed before the send holds the
        // value sent. When it changes nothing the list shows (stock included), nothing tells it
        // was recorded.
        const Json changed = fieldsChanged(*fields, fieldsBefore);
        const std::optional<double> stockBefore = before ? numberAt(*before, "stock") : std::nullopt;
        // With 12 held and none typed, 12 is sent and the stock tells nothing: a price going from
        // 500 to 550 must then show as 550 beside a stock of 12. If a sale has moved the stock to
        // 11 meanwhile, the save is not found even though the price matches. An unknown earlier
        // stock counts as a change.
        const bool changesStock = !stockBefore || std::abs(*stockBefore - *sent) >= 1e-9;
        found = sameStock && holdsAll(changed, fieldsHeld(*product)) && (!changed.empty() || changesStock);
    } else {
        // A save entered by an earlier version: its stock, name and price.
        const QString name = QString::fromStdString(write.identity.value("name", std::string())).trimmed();
        const std::optional<double> price = numberAt(write.identity, "sellingPrice");
        // An empty name or a missing price is skipped rather than counted as a mismatch; the stock
        // must match in either case.
        found = sameStock && (name.isEmpty() || product->name.trimmed() == name)
             && (!price || std::abs(product->sellingPrice.toDouble() - *price) < 0.005);
    }
    // Anything else cannot tell (sales move the stock too): past its settle time the merchant decides.
    if (found)
        co_return WriteLookUp<Json>::found(Json{{"productId", productId.toStdString()}, {"stock", *sent}});
    co_return WriteLookUp<Json>::noAnswer();
}

WriteKind writeKind()
{
    WriteKind kind = WriteKind::named(ProductEditWrite::kind, "La modification du produit", true, "The product's change");
    kind.askedByItsScreen = true; // its screen asks before sending on its target again
    kind.readBefore = &productBefore;
    kind.lookUp = &lookUp;
    return kind;
}

} // namespace ProductEditWrite
