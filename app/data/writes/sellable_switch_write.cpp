/*
 * Sends the on-sale switch of a product or a supplement and finds out afterwards whether it took
 * effect. Both items follow one path: `kindOf` binds the item into the two callbacks,
 * `sellableBefore` records the state ahead of the send, and `lookUp` reads it again and lets
 * `ToggleEvidence` compare the two. `order` stores the id under "id", where `idIn` finds it for
 * both readings.
 */
#include "app/data/writes/sellable_switch_write.h"

#include "app/data/requests/order_requests.h"
#include "app/data/writes/toggle_evidence.h"
#include "app/data/writes/write_kinds.h"

namespace {

using Item = SellableSwitchWrite::Item;

// The object test comes first because `value` throws on any other JSON type. The empty id returned
// instead makes `sellableNow` answer that the state is not known.
QString idIn(const rec::Json& identity)
{
    return identity.is_object() ? QString::fromStdString(identity.value("id", std::string())) : QString();
}

// Whether the item is on sale in its list now; none without the list or the item.
QCoro::Task<std::optional<bool>> sellableNow(Item item, QString id)
{
    std::optional<std::vector<ProductModel>> listed;
    if (item == Item::product)
        listed = co_await OrderRequests::allProductsRequest();
    else
        listed = co_await OrderRequests::allSupplementRequest();
    if (!listed || id.isEmpty())
        co_return std::nullopt;
    for (const ProductModel& listedItem : *listed) {
        if (listedItem.productId == id)
            co_return listedItem.isSellable;
    }
    co_return std::nullopt;
}

QCoro::Task<std::optional<rec::Json>> sellableBefore(Item item, rec::Json identity)
{
    const std::optional<bool> sellable = co_await sellableNow(item, idIn(identity));
    co_return ToggleEvidence::before(sellable);
}

QCoro::Task<WriteLookUp<rec::Json>> lookUp(Item item, UnsettledWrite write)
{
    // Without the state before the switch, a new reading has nothing to be compared with, so the
    // list is not even asked for.
    if (!ToggleEvidence::activeBefore(write))
        co_return WriteLookUp<rec::Json>::noAnswer();
    const QString id = idIn(write.identity);
    const std::optional<bool> now = co_await sellableNow(item, id);
    co_return ToggleEvidence::judge(write, now, rec::Json{{"id", id.toStdString()}});
}

WriteKind kindOf(Item item)
{
    WriteKind kind = item == Item::product
        ? WriteKind::named(SellableSwitchWrite::productSwitch, "Le changement de statut du produit", false, "The product's status change")
        : WriteKind::named(SellableSwitchWrite::supplementSwitch, "Le changement de statut du supplément", false,
                           "The supplement's status change");
    // The lambdas only start the coroutines and hand them the item by value, so a suspended
    // coroutine does not depend on the lambda's captures.
    kind.readBefore = [item](rec::Json identity) { return sellableBefore(item, std::move(identity)); };
    kind.lookUp = [item](UnsettledWrite write) { return lookUp(item, std::move(write)); };
    return kind;
}

} // namespace

namespace SellableSwitchWrite {

QString kindName(Item item)
{
    return QString::fromLatin1(item == Item::product ? SellableSwitchWrite::productSwitch : SellableSwitchWrite::supplementSwitch);
}

// The kind's name in front keeps a product and a supplement with the same id apart:
// "productSwitch:7" and "supplementSwitch:7".
QString target(Item item, const QString& id)
{
    return kindName(item) + QLatin1Char(':') + id;
}

WriteOrder order(Item item, const QString& id)
{
    WriteOrder order;
    order.kind = kindName(item);
    order.target = target(item, id);
    order.identity = rec::Json{{"id", id.toStdString()}};
    order.send = [item, id](rec::Json) {
        return item == Item::product ? OrderRequests::sendProductSwitch(id) : OrderRequests::sendSupplementSwitch(id);
    };
    return order;
}

// The kind is tested before the id is read because other writes, such as the terminal switch, also
// keep an "id" in their identity.
QString idOf(const UnsettledWrite& write)
{
    if (write.kind != kindName(Item::product) && write.kind != kindName(Item::supplement))
        return {};
    return idIn(write.identity);
}

WriteKind productWriteKind()
{
    return kindOf(Item::product);
}

WriteKind supplementWriteKind()
{
    return kindOf(Item::supplement);
}

} // namespace SellableSwitchWrite
