// The sample shop's event ticketing: one concert in two weeks with two ticket types, the ticket
// sales made since the backend started (one before), their tickets, the check-in of a ticket at
// the entrance, and the statistics of the event and of its ticket types.
#include "support/sample_shop.h"
#include "support/sample_shop_routes.h"

#include <QUuid>

#include <algorithm>

#include <memory>
#include <vector>

using rec::Json;

namespace SampleShop::detail {
namespace {

// Also ends the addresses of the two per-event routes registered in serveTicketing, so the event
// served and the addresses answered change together.
constexpr const char* kEventId = "EV-1";
constexpr const char* kEventName = "Concert de la Plage";

struct TicketType {
    const char* id;
    const char* name;
    double price;
    int quantity;
};
// The quantity is the stock before any sale and is never changed; what remains is worked out on
// request as this figure less the tickets sold.
constexpr TicketType kTicketTypes[] = {{"TT-1", "Standard", 5000, 200}, {"TT-2", "VIP", 15000, 50}};

struct TicketSale {
    std::string id;
    std::string reference;
    std::string date;
    Json tickets; // as the sale's details list them
};

// One instance is shared by the route handlers, so a sale posted through one route shows up in the
// lists, the statistics and the check-in of the others.
struct TicketingState {
    std::vector<TicketSale> sales; // oldest first
    // Holds a reference at most once, because the check-in adds it only after failing to find it
    // here.
    std::vector<std::string> checkedIn; // ticket references
    int nextReference = 1;
};

Json event()
{
    // The dates are counted from the moment of the call, so the concert stays two weeks ahead
    // whenever the tests run. Each call builds a new object, which a caller may extend without
    // touching the other replies.
    return Json{{"id", kEventId},
                {"name", kEventName},
                {"lieu", "Plage de Lomé"},
                {"description", "Concert en plein air"},
                {"beneficiaryName", "Boutique Démo"},
                {"imagesUrls", Json::array()},
                {"dateStart", isoDaysFrom(14)},
                {"dateEnd", isoDaysFrom(15)},
                {"edition", "1re édition"},
                {"period", "Soirée"},
                {"isTop", true},
                {"isFixTessalyCommission", false},
                {"tessalyCommissionValue", 0},
                {"beneficiaryId", kBeneficiaryId},
                {"ticketDateStart", isoDaysFrom(-7)},
                {"ticketDateEnd", isoDaysFrom(14)},
                {"isPostponed", false},
                {"isSoldOut", false},
                {"eventHour", "20:00"}};
}

// The result points into the constant table, so it stays valid for the whole run and must not be
// freed. An unknown id gives null, which the caller has to test before use.
const TicketType* ticketType(const std::string& id)
{
    for (const TicketType& type : kTicketTypes)
        if (id == type.id)
            return &type;
    return nullptr;
}

Json ticket(const TicketType& type, const std::string& reference, const std::string& date, const std::string& detailId)
{
    // Each object stands for a single ticket, so its ticketAmount is the full unit price and sales
    // totals are plain sums of that field. The counting functions match on eventTicketId and the
    // check-in looks a ticket up by reference, so these keys must keep their names.
    return Json{{"quantity", 1},
                {"eventTicketId", type.id},
                {"name", type.name},
                {"description", nullptr},
                {"sellingprice", type.price},
                {"shared", false},
                {"ticketAmount", type.price},
                {"sharedQuantity", 0},
                {"checksum", reference},
                {"status", "Vendu"},
                {"code", "01"},
                {"date", date},
                {"ticketSaleDetailStatusHistories", Json::array()},
                {"eventDateEnd", isoDaysFrom(15)},
                {"eventDateStart", isoDaysFrom(14)},
                {"locationLong", 1.2},
                {"locationLat", 6.13},
                {"eventImage", ""},
                {"eventSaleDetailId", detailId},
                {"eventId", kEventId},
                {"beneficiaryId", kBeneficiaryId},
                {"beneficiaryName", "Boutique Démo"},
                {"eventName", kEventName},
                {"tessalyCommissionValue", 0},
                {"reference", reference},
                {"saleStatus", "02"}};
}

// Records a sale of these lines ({"EventTicketId", "Quantity"}); the tickets sold. Each ticket's
// code has the printed form, which the entrance scanner takes: "TESSALY-" and twelve letters or
// digits, drawn at random unless `codes` gives them.
Json sell(TicketingState& state, const Json& lines, std::vector<std::string> codes = {})
{
    TicketSale sale;
    // Numbered from the sales already recorded, so it has to be read before the push below: the
    // first sale is TS-1, the second TS-2. This stays unique as long as sales are only appended.
    sale.id = "TS-" + std::to_string(state.sales.size() + 1);
    sale.date = isoDaysFrom(0);
    sale.reference = "VT-" + std::to_string(state.nextReference++);
    sale.tickets = Json::array();
    for (const Json& line : lines) {
        const TicketType* type = ticketType(line.value("EventTicketId", ""));
        // A line with an unknown ticket type is skipped without failing the sale; the other lines
        // still count.
        if (!type)
            continue;
        // One ticket object is made per unit, so a quantity of 2 gives two tickets with their own
        // references. A missing or zero quantity gives none.
        for (int i = 0; i < line.value("Quantity", 0); ++i) {
            // Counts the tickets of the whole sale, not of the current line, so the given codes
            // are used up in order across lines. With two codes and three tickets, places 0 and 1
            // take the codes and place 2 gets a random one.
            const size_t place = sale.tickets.size();
            const std::string reference =
                place < codes.size() ? codes[place]
                                     : "TESSALY-" + QUuid::createUuid().toString(QUuid::Id128).left(12).toUpper().toStdString();
            // The size is read before the ticket is added, hence the 1 on top: the tickets of sale
            // TS-1 get the detail ids TS-1-1 and TS-1-2.
            sale.tickets.push_back(ticket(*type, reference, sale.date, sale.id + "-" + std::to_string(sale.tickets.size() + 1)));
        }
    }
    // Stored as a copy, which leaves the local sale intact for the return.
    state.sales.push_back(sale);
    return sale.tickets;
}

// A null typeId adds up all types. It is tested first because comparing a string with a null
// pointer is undefined. With only the preset sale of two Standard tickets, the result is 2 × 5000
// = 10000.
double soldAmount(const TicketingState& state, const char* typeId)
{
    double amount = 0;
    for (const TicketSale& sale : state.sales)
        for (const Json& sold : sale.tickets)
            if (typeId == nullptr || sold.value("eventTicketId", "") == typeId)
                amount += sold.value("ticketAmount", 0.0);
    return amount;
}

// Adds each comparison as 0 or 1. Unlike soldAmount, it has no null case, so typeId must be a real
// id.
int soldCount(const TicketingState& state, const char* typeId)
{
    int count = 0;
    for (const TicketSale& sale : state.sales)
        for (const Json& sold : sale.tickets)
            count += sold.value("eventTicketId", "") == typeId;
    return count;
}

} // namespace

void serveTicketing(TestBackend& backend)
{
    // Each handler captures its own copy of this pointer, which keeps the state alive after the
    // function returns. Every call makes a new state, so two backends never share sales or
    // check-ins.
    auto state = std::make_shared<TicketingState>();
    // The sale made before, whose codes the README gives for a first check-in.
    sell(*state, Json::array({{{"EventTicketId", "TT-1"}, {"Quantity", 2}}}), {kSoldTicketCodes[0], kSoldTicketCodes[1]});
    // sell dates a sale today, so this one is moved to yesterday afterwards. It is the front one
    // because nothing was sold before it.
    state->sales.front().date = isoDaysFrom(-1);

    // This reply is built once, at registration, since the event does not depend on sales. The
    // replies that do are computed by handlers at each request.
    backend.on("GET", api() + "BeneficiarySales/GetBeneficiaryEvents").reply(200, rec::dumpUtf8(Json::array({event()})));
    // The remaining quantity is recounted per request, so it falls after a sale: with only the
    // preset one, Standard shows 200 - 2 = 198 and VIP still 50.
    backend.on("GET", api() + "BeneficiarySales/GetEventTickets/" + kEventId).answerWith([state](const RecordedRequest&) {
        Json types = Json::array();
        for (const TicketType& type : kTicketTypes)
            types.push_back(Json{{"id", type.id},
                                 {"beneficiaryEventId", kEventId},
                                 {"name", type.name},
                                 {"description", nullptr},
                                 {"quantity", type.quantity},
                                 {"remainingQuantity", type.quantity - soldCount(*state, type.id)},
                                 {"isFixTessalyCommission", false},
                                 {"tessalyCommissionValue", 0},
                                 {"image", nullptr},
                                 {"sellingprice", type.price},
                                 {"promoprice", nullptr},
                                 {"dateEndPrevente", nullptr},
                                 {"preventprice", nullptr}});
        return jsonReply(200, types);
    });
    backend.on("POST", api() + "BeneficiarySales/PostSalesTicket").answerWith([state](const RecordedRequest& request) {
        const std::optional<Json> body = jsonBody(request);
        if (!body)
            return Route{}.reply(400, "not JSON", "text/plain");
        // No codes are passed, so these tickets get random ones. The reply returns them, which
        // lets the client check in a ticket it has just bought. Without a SalesEventTickets key
        // the sale is recorded with no tickets.
        const Json tickets = sell(*state, body->value("SalesEventTickets", Json::array()));
        return jsonReply(200, Json{{"success", true}, {"message", "Vente effectuée"}, {"data", tickets}});
    });
    backend.on("GET", api() + "BeneficiarySales/GetAllSalesByDescDate").answerWith([state](const RecordedRequest&) {
        Json list = Json::array();
        // Sales are stored oldest first, so walking backwards gives the newest first.
        for (auto it = state->sales.rbegin(); it != state->sales.rend(); ++it)
            list.push_back(Json{{"eventTicketSaleId", it->id},
                                {"eventId", kEventId},
                                {"beneficiaryName", "Boutique Démo"},
                                {"eventName", kEventName},
                                {"reference", it->reference},
                                {"status", "Payée"},
                                {"code", "02"},
                                {"date", it->date}});
        return jsonReply(200, list);
    });
    // The sale's id is the last segment of the address, so one handler serves every sale, such as
    // TS-1; an id that matches none gets a 404.
    backend.onAnyBelow("GET", api() + "BeneficiarySales/GetBeneficiarySalesDetail").answerWith([state](const RecordedRequest& request) {
        for (const TicketSale& sale : state->sales) {
            if (sale.id != lastSegment(request))
                continue;
            double total = 0;
            for (const Json& sold : sale.tickets)
                total += sold.value("ticketAmount", 0.0);
            return jsonReply(200, Json{{"salesEventTickets", sale.tickets},
                                       {"eventTicketSalestatusHistories",
                                        Json::array({{{"benificiaryEventTicketSaleId", sale.id},
                                                      {"label", "Payée"},
                                                      {"statusDate", sale.date},
                                                      {"code", "02"}}})},
                                       {"totalAmount", total}});
        }
        return Route{}.reply(404, "{}");
    });
    // Check-in at the entrance: a ticket of a sale is let in once.
    backend.on("POST", api() + "BeneficiarySales/ValidedEventTicket").answerWith([state](const RecordedRequest& request) {
        const std::optional<Json> body = jsonBody(request);
        // A body that is not JSON is looked up as an empty reference, not refused with a 400 as in
        // the sale route.
        const std::string reference = body ? body->value("Reference", "") : std::string();
        for (const TicketSale& sale : state->sales) {
            for (const Json& sold : sale.tickets) {
                if (sold.value("reference", "") != reference)
                    continue;
                // Has to be worked out before the reference is added, or the first scan would
                // already count as a repeat. A repeat is still answered with status 200; success
                // is false and validationCount is 2 however often the ticket is scanned.
                const bool first = std::find(state->checkedIn.begin(), state->checkedIn.end(), reference) == state->checkedIn.end();
                if (first)
                    state->checkedIn.push_back(reference);
                return jsonReply(200, Json{{"success", first},
                                           {"message", first ? "Ticket valide" : "Ticket déjà scanné"},
                                           {"sellingPrice", sold.value("sellingprice", Json(0))},
                                           {"ticket", sold.value("name", "")},
                                           {"validationCount", first ? 1 : 2}});
            }
        }
        return jsonReply(200, Json{{"success", false}, {"message", "Ticket inconnu"}});
    });
    // Goes through the sales rather than the check-in list, because that list holds only
    // references while the reply needs whole tickets. The order is therefore that of selling, not
    // of scanning.
    backend.on("GET", api() + "BeneficiarySales/GetAllTicketValidated").answerWith([state](const RecordedRequest&) {
        Json list = Json::array();
        for (const TicketSale& sale : state->sales)
            for (const Json& sold : sale.tickets)
                if (std::find(state->checkedIn.begin(), state->checkedIn.end(), sold.value("reference", "")) != state->checkedIn.end())
                    list.push_back(sold);
        return jsonReply(200, list);
    });
    // Here quantity is the stock and totalQuantity the number sold. After the preset sale alone,
    // Standard reads 200, 2 and 198, with an amount of 10000.
    backend.on("GET", api() + "BeneficiarySales/GetAllTicketDetailsByEvent/" + kEventId).answerWith([state](const RecordedRequest&) {
        Json list = Json::array();
        for (const TicketType& type : kTicketTypes)
            list.push_back(Json{{"quantity", type.quantity},
                                {"totalQuantity", soldCount(*state, type.id)},
                                {"remainingQuantity", type.quantity - soldCount(*state, type.id)},
                                {"preventeprice", nullptr},
                                {"name", type.name},
                                {"sellingprice", type.price},
                                {"ticketAmount", soldAmount(*state, type.id)}});
        return jsonReply(200, list);
    });
    backend.on("GET", api() + "BeneficiarySales/").answerWith([state](const RecordedRequest&) {
        Json statistics = event();
        // Null asks for the takings of all ticket types together.
        statistics["totalSellAmount"] = soldAmount(*state, nullptr);
        return jsonReply(200, Json::array({statistics}));
    });
}

} // namespace SampleShop::detail
