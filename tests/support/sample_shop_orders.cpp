// The sample shop's store and restaurant orders: one new order, one reserved for later, one in
// progress, one ready and one handed over, which the merchant's actions move from list to list;
// the products and supplements offered online with their switches, and the pause of the online
// point of sale.
#include "support/sample_shop_routes.h"

#include <QDateTime>

#include <algorithm>
#include <memory>
#include <vector>

using rec::Json;

namespace SampleShop::detail {
namespace {

// The order of the values matters: withStatus uses them as indexes into its table, so a new stage
// needs a row at the same position there.
enum class Stage { fresh, reserved, inProgress, ready, handedOver, refused };

struct Order {
    Json record; // as the lists give it, without its status
    // The only part of an order that the actions change; the status text and code are worked out
    // from it when a list is given.
    Stage stage;
};

// One instance is shared by the handlers that serveOrders adds, so an action on one route shows in
// the lists of the others.
struct OrdersState {
    std::vector<Order> orders;
    bool posActive = true;
};

// The productAmount is the total of the line and sellingprice the price of one: 2 at 750 give
// 1500.
Json orderLine(const char* productId, const char* name, int quantity, double price)
{
    return Json{{"quantity", quantity},          {"isGift", false},        {"productAmount", quantity * price},
                {"productId", productId},        {"productName", name},    {"isservice", false},
                {"productComment", ""},          {"isSupplement", false},  {"sellingprice", price},
                {"supplements", Json::array()}};
}

Json order(const char* id, const char* reference, int minutesAgo, const char* comment, Json lines)
{
    // The total is summed from the lines so that the two cannot disagree: lines of 1200 and 1500
    // give 2700.
    double total = 0;
    for (const Json& line : lines)
        total += line.value("productAmount", 0.0);
    // Dates count back from the start of the backend, so the orders look recent whenever it runs:
    // 25 minutes ago is 1500 seconds back.
    const std::string date = QDateTime::currentDateTime().addSecs(-60 * minutesAgo).toString(Qt::ISODate).toStdString();
    return Json{{"saleid", id},
                {"reference", reference},
                {"pointOfSaleName", "Boutique Démo"},
                {"date", date},
                {"orderComment", comment},
                {"totalAmount", total},
                {"driverName", "Kossi"},
                {"driverContact", "+22890000002"},
                {"orderCollectsBy", "Livreur"},
                {"paidMode", 1},
                {"paidModeLibelle", "Espèces"},
                {"salesProducts", std::move(lines)},
                {"isForLater", false}};
}

// Sets only the flag in the record; the stage is given beside it in sampleOrders. The flag stays
// true when the order moves on to another stage.
Json reservedForLater(Json record)
{
    record["isForLater"] = true;
    return record;
}

std::vector<Order> sampleOrders()
{
    return {{order("CMD-1", "CMD-0001", 3, "Sans sucre", Json::array({orderLine("P-5", "Jus d'orange", 2, 750)})),
             Stage::fresh},
            {order("CMD-2", "CMD-0002", 25, "", Json::array({orderLine("P-1", "Riz parfumé 1 kg", 1, 1200), orderLine("P-2", "Huile 1 L", 1, 1500)})),
             Stage::inProgress},
            {order("CMD-3", "CMD-0003", 50, "", Json::array({orderLine("P-6", "Café moulu 250 g", 1, 2500)})), Stage::ready},
            {reservedForLater(order("CMD-5", "CMD-0005", 10, "Pour demain midi",
                                    Json::array({orderLine("P-8", "Lessive 1 kg", 1, 1800), orderLine("P-7", "Savon", 3, 350)}))),
             Stage::reserved},
            {order("CMD-4", "CMD-0004", 240, "", Json::array({orderLine("P-4", "Eau minérale 1,5 L", 6, 400)})),
             Stage::handedOver}};
}

} // namespace

// Outside the unnamed namespace because the product list of the catalogue uses it too. It takes
// the items by value, so the caller's records keep their own isSellable.
Json withOrderable(Json items, const Shop& shop)
{
    for (Json& item : items) {
        // The map holds only what has been switched at least once, so an item without an entry can
        // be ordered.
        const auto known = shop.orderable.find(item.value("productid", ""));
        item["isSellable"] = known == shop.orderable.end() || known->second;
    }
    return items;
}

namespace {

// The status text and code of each stage, as the lists show them.
Json withStatus(Json record, Stage stage)
{
    // One row for each stage, in the order of the enum: ready is the fourth value, index 3, and
    // gives "Prête" with "04". New and reserved orders share the code "02" and differ by their
    // text.
    static const std::pair<const char*, const char*> statuses[] = {
        {"En attente", "02"}, {"Réservée", "02"}, {"En cours de traitement", "03"}, {"Prête", "04"}, {"Livrée", "05"}, {"Refusée", "06"}};
    const auto& [status, code] = statuses[int(stage)];
    record["status"] = status;
    record["code"] = code;
    return record;
}

// Uses the same "productid" key as a product, which lets withOrderable treat both alike.
Json supplement(const char* id, const char* name, double price)
{
    return Json{{"productid", id},     {"name", name},           {"reference", id},
                {"sellingprice", price}, {"quantity", 50},       {"isSellable", true},
                {"isservice", false},    {"isSupplement", true}, {"HasVariants", false}};
}

// The stages are copied into the handler and the orders filtered at each request, so an order that
// an action has moved shows in its new list at the next call.
void serveList(TestBackend& backend, const std::shared_ptr<OrdersState>& state, const char* path,
               std::vector<Stage> stages)
{
    backend.on("GET", api() + "BeneficiarySales/" + path).answerWith([state, stages](const RecordedRequest&) {
        Json list = Json::array();
        for (const Order& order : state->orders)
            if (std::find(stages.begin(), stages.end(), order.stage) != stages.end())
                list.push_back(withStatus(order.record, order.stage));
        return jsonReply(200, list);
    });
}

// An action on an order: true when the order was at one of the stages it starts from.
void serveAction(TestBackend& backend, const std::shared_ptr<OrdersState>& state, const char* path, std::vector<Stage> from,
                 Stage to)
{
    backend.onAnyBelow("POST", api() + "BeneficiarySales/" + path).answerWith([state, from, to](const RecordedRequest& request) {
        // Both the id and the stage must fit. Accepting CMD-1 answers "true" and moves it on;
        // accepting it again answers "false" and changes nothing, as does an unknown id. The
        // status is 200 either way, so the caller must read the body.
        for (Order& order : state->orders) {
            if (order.record.value("saleid", "") == lastSegment(request)
                && std::find(from.begin(), from.end(), order.stage) != from.end()) {
                order.stage = to;
                return Route{}.reply(200, "true");
            }
        }
        return Route{}.reply(200, "false");
    });
}

// Switches whether a product or supplement can be ordered.
void serveSwitch(TestBackend& backend, const ShopPtr& shop, const char* path)
{
    backend.onAnyBelow("POST", api() + "BeneficiarySales/" + path).answerWith([shop](const RecordedRequest& request) {
        const std::string id = lastSegment(request);
        const auto known = shop->orderable.find(id);
        // No entry means switched on, so the first call stores false, the second true, and so on.
        // Products and supplements share this map, and their ids, such as P-1 and SUP-1, keep them
        // apart.
        shop->orderable[id] = known != shop->orderable.end() && !known->second;
        return Route{}.reply(200, "true");
    });
}

} // namespace

void serveOrders(TestBackend& backend, const ShopPtr& shop)
{
    auto state = std::make_shared<OrdersState>();
    state->orders = sampleOrders();
    // Each stage belongs to exactly one of these five lists, so an order is never missing or shown
    // twice. A new stage has to be added to one of them.
    serveList(backend, state, "GetAllSalesStatusOrderByDescDate", {Stage::fresh});
    serveList(backend, state, "GetAllLaterSalesStatusByDescDate", {Stage::reserved});
    serveList(backend, state, "GetAllSalesStatusOrderBeingProcessesByDescDate", {Stage::inProgress});
    serveList(backend, state, "GetAllSalesStatusOrderReadyByDescDate", {Stage::ready});
    serveList(backend, state, "GetAllOtherSalesStatusByDescDate", {Stage::handedOver, Stage::refused});
    // An order reserved for later or in progress may still be refused, as a new one may.
    serveAction(backend, state, "BeneficiaryAcceptOrder", {Stage::fresh}, Stage::inProgress);
    serveAction(backend, state, "BeneficiaryRefuseOrder", {Stage::fresh, Stage::reserved, Stage::inProgress}, Stage::refused);
    // A reserved order goes straight to ready, without being accepted first.
    serveAction(backend, state, "BeneficiaryOrderReady", {Stage::reserved, Stage::inProgress}, Stage::ready);
    // Handed over and refused are not the start of any action, so an order that reaches either
    // stays there.
    serveAction(backend, state, "BeneficiaryConfirmUserReceivedOrder", {Stage::ready}, Stage::handedOver);

    // The online point of sale and what it offers: the shop's products and two supplements.
    const Json supplements = Json::array({supplement("SUP-1", "Glaçons", 100), supplement("SUP-2", "Sachet", 50)});
    // The supplements themselves are fixed and copied into the handler; only whether each can be
    // ordered changes, read from the shop at each request.
    backend.on("GET", api() + "Products/GetAllSupplements").answerWith([shop, supplements](const RecordedRequest&) {
        return jsonReply(200, withOrderable(supplements, *shop));
    });
    serveSwitch(backend, shop, "MakeSupplementSellableOrNot");
    serveSwitch(backend, shop, "MakeProductSellableOrNot");
    // Answers "true" when the point of sale is active, that is, not paused, whatever the name of
    // the route suggests.
    backend.on("GET", api() + "BeneficiarySales/KnowIfPosInPauseOrNot").answerWith([state](const RecordedRequest&) {
        return Route{}.reply(200, state->posActive ? "true" : "false");
    });
    backend.on("POST", api() + "BeneficiarySales/MakePosInPauseOrNot").answerWith([state](const RecordedRequest&) {
        // Each call turns the pause on or off. The "true" in the reply does not tell the new
        // state, which has to be read from KnowIfPosInPauseOrNot.
        state->posActive = !state->posActive;
        return Route{}.reply(200, "true");
    });
}

} // namespace SampleShop::detail
