/*
 * Checks the records around a ticket sale: the sale's detail with its tickets and status
 * histories, the line in the sales list, and the answer to a sell request. Tickets are nested in
 * both the detail and the answer, so one fixture ticket feeds the tests of both. Each record is
 * read, written and read again, then given malformed input. Much of the checking concerns absence,
 * since a missing list may be an error, an empty optional or a null in the output depending on the
 * field. Wrong kinds inside a record raise TypeError, while text that is not a JSON object raises
 * FormatError.
 */
#include "app/data/models/ticketing/sell_response_model.h"
#include "app/data/models/ticketing/ticket_order_detail_model.h"
#include "app/data/models/ticketing/ticket_order_history_model.h"

#include "support/fixtures.h"
#include "support/json_cases.h"
#include "support/record_asserts.h"

#include <gtest/gtest.h>

using rec::Json;

namespace {

Json saleDetail()
{
    return fixtureJson("ticketing/sale_detail.json");
}

Json firstTicket()
{
    // Reads the whole sale again and returns a copy of its first ticket, so a test may edit the
    // result without touching another's data.
    return saleDetail()["salesEventTickets"][0];
}

} // namespace

TEST(TicketOrderDetailModel, ReadsASaleWithItsTicketsAndWritesItBack)
{
    const TicketOrderDetailModel detail =
        TicketOrderDetailModel::fromJson(QString::fromUtf8(readFixture("ticketing/sale_detail.json")));
    // Asserted rather than expected, because the element access below would be out of range on a
    // shorter list.
    ASSERT_EQ(detail.salesEventTickets->size(), 2u);
    ASSERT_EQ(detail.eventTicketSaleStatusHistories->size(), 1u);
    EXPECT_EQ(detail.eventTicketSaleStatusHistories->at(0).benificiaryEventTicketSaleId, "TS-1");
    EXPECT_EQ(detail.totalAmount.toInt(), 20000);

    const TicketOrderDetailItemModel& sold = detail.salesEventTickets->at(0);
    EXPECT_EQ(sold.reference, "TSL-QR-0001");
    // Coordinates are reals even when whole; the dump further down checks that they are written as
    // 1.0 and 0.0, not 1 and 0.
    EXPECT_EQ(sold.locationLong, 1.0);
    EXPECT_EQ(sold.locationLat, 0.0);
    ASSERT_TRUE(sold.ticketSaleDetailStatusHistories.has_value());
    EXPECT_EQ(sold.ticketSaleDetailStatusHistories->at(0).label, "Vendu");

    // The second ticket is the sparse one. Its missing values fall back to "" and 0, but its
    // history stays an empty optional, which keeps "no history" apart from "an empty history".
    const TicketOrderDetailItemModel& bare = detail.salesEventTickets->at(1);
    EXPECT_EQ(bare.eventTicketId, "") << "null reads as the empty text";
    EXPECT_EQ(bare.sharedQuantity, 0);
    EXPECT_FALSE(bare.ticketSaleDetailStatusHistories.has_value());

    const Json written = detail.toMap();
    // The three keys are the two lists and the total.
    EXPECT_EQ(written.size(), 3u);
    EXPECT_TRUE(written.contains("eventTicketSalestatusHistories"));
    EXPECT_EQ(written["salesEventTickets"][0], firstTicket()) << "a ticket is written back key for key";
    // Comparing JSON values would not show this, as 1 and 1.0 compare equal there; the dumped text
    // does.
    EXPECT_EQ(rec::dump(written["salesEventTickets"][0]["locationLong"]), "1.0");
    EXPECT_EQ(rec::dump(written["salesEventTickets"][0]["locationLat"]), "0.0");
    EXPECT_TRUE(written["salesEventTickets"][1]["ticketSaleDetailStatusHistories"].is_null());
    // Keys without a value are still written, so the sparse ticket has its full 26 keys with a
    // null history among them.
    EXPECT_EQ(written["salesEventTickets"][1].size(), 26u);

    // Reading the text again builds new lists with equal contents. The maps and the pointed-to
    // lists therefore match, while the two details themselves do not.
    const TicketOrderDetailModel again = TicketOrderDetailModel::fromJson(detail.toJson());
    EXPECT_EQ(again.toMap(), written);
    EXPECT_EQ(*again.salesEventTickets, *detail.salesEventTickets);
    EXPECT_EQ(again.salesEventTickets->at(0).hashCode(), sold.hashCode());
    EXPECT_NE(again, detail) << "the two lists compare by identity";
    // A copy shares the same two lists with its source, which is why it equals the source although
    // a re-read record does not.
    EXPECT_EQ(TicketOrderDetailModel(detail), detail);
}

TEST(TicketOrderDetailModel, MalformedSalesCannotBeRead)
{
    // Both lists are required, so leaving one out fails. Faults deep inside a ticket or a status
    // entry must fail the whole sale instead of dropping that entry. A sharedQuantity of 2.5 is
    // refused, whereas TicketModel truncates a quantity of 3.7.
    const JsonEdit cases[] = {
        {"no salesEventTickets", "/salesEventTickets", nullptr, true},
        {"salesEventTickets null", "/salesEventTickets", nullptr},
        {"no status history", "/eventTicketSalestatusHistories", nullptr, true},
        {"a ticket that is not an object", "/salesEventTickets/1", "TSL-QR-0002"},
        {"sharedQuantity 2.5", "/salesEventTickets/0/sharedQuantity", 2.5},
        {"a ticket status as a number", "/salesEventTickets/0/status", 2},
        {"a coordinate as text", "/salesEventTickets/0/locationLat", "0"},
        {"a ticket history as an object", "/salesEventTickets/0/ticketSaleDetailStatusHistories", Json::object()},
        {"a sale status entry label as a number", "/eventTicketSalestatusHistories/0/label", 1},
        {"totalAmount as text", "/totalAmount", "20000"},
    };
    for (const JsonEdit& c : cases)
        EXPECT_THROW((void)TicketOrderDetailModel::fromMap(applied(saleDetail(), c)), rec::TypeError) << c.name;

    // Moves the valid history to a key with a capital S, as the C++ member is spelled. The
    // contents stay valid, so the failure comes from the key. The copy has to be made before the
    // erase, or there would be nothing left to move.
    Json capital = saleDetail();
    capital["eventTicketSaleStatusHistories"] = capital["eventTicketSalestatusHistories"];
    capital.erase("eventTicketSalestatusHistories");
    EXPECT_THROW((void)TicketOrderDetailModel::fromMap(capital), rec::TypeError) << "the key has a lower-case s";
    // An array is valid JSON but not an object, so the text is refused before a field is looked
    // at, with a different exception.
    EXPECT_THROW((void)TicketOrderDetailModel::fromJson(QStringLiteral("[]")), rec::FormatError);

    // Required lists may be empty, and a total that is left out reads as 0.
    const TicketOrderDetailModel empty = TicketOrderDetailModel::fromMap(
        Json::parse(R"({"salesEventTickets": [], "eventTicketSalestatusHistories": []})"));
    EXPECT_TRUE(empty.salesEventTickets->empty());
    EXPECT_TRUE(empty.eventTicketSaleStatusHistories->empty());
    EXPECT_EQ(empty.totalAmount.toInt(), 0);
}

TEST(TicketOrderDetailItemModel, StatusHistoryIsWrittenAsReadOrAsNull)
{
    // Each edit's name is the history as it is written back.
    const JsonEdit cases[] = {
        {"null", "/ticketSaleDetailStatusHistories", nullptr, true},
        {"null", "/ticketSaleDetailStatusHistories", nullptr},
        {"[]", "/ticketSaleDetailStatusHistories", Json::array()},
    };
    // A removed key and an explicit null both come back as null, while an empty list comes back as
    // [], so the two states are not merged on the way through.
    for (const JsonEdit& c : cases) {
        const TicketOrderDetailItemModel item = TicketOrderDetailItemModel::fromMap(applied(firstTicket(), c));
        EXPECT_EQ(rec::dump(item.toMap()["ticketSaleDetailStatusHistories"]), QString::fromLatin1(c.name));
    }
    const TicketOrderDetailItemModel sold = TicketOrderDetailItemModel::fromMap(firstTicket());
    // The copy owns its history: changing its first label leaves the original as it was, and that
    // is what makes the two unequal.
    TicketOrderDetailItemModel otherLabel = sold;
    (*otherLabel.ticketSaleDetailStatusHistories)[0].label = "Validé";
    EXPECT_NE(otherLabel, sold) << "the history compares entry by entry";
    EXPECT_TRUE(
        sold.toString().startsWith(QStringLiteral("TicketOrderDetailItemModel(quantity: 1, eventTicketId: TT-1, ")));
    EXPECT_TRUE(sold.toString().contains(QStringLiteral(
        "ticketSaleDetailStatusHistories: [TicketOrderDetailStatusModel(beneficiaryEventTicketSaleDetailId: D-1, "
        "label: Vendu, ")));
}

TEST(TicketOrderHistoryModel, ReadsTheSalesListAndRejectsAWrongKind)
{
    const Json list = fixtureJson("ticketing/ticket_sales.json");
    const TicketOrderHistoryModel full = TicketOrderHistoryModel::fromMap(list.at(0));
    EXPECT_EQ(full.eventTicketSaleId, "TS-1");
    // Map equality holds for this filled entry; the sparse one below is compared as a record
    // instead.
    EXPECT_EQ(full.toMap(), list.at(0)) << "every key written back in its order";
    const TicketOrderHistoryModel bare = TicketOrderHistoryModel::fromMap(list.at(1));
    EXPECT_EQ(bare.status, "");
    // A missing text is written as "" and not as null, so what is stable is the record, not the
    // source map.
    EXPECT_EQ(bare.toMap()["eventName"], Json(""));
    EXPECT_EQ(TicketOrderHistoryModel::fromMap(rec::parseObject(bare.toJson())), bare);
    EXPECT_TRUE(full.toString().startsWith(
        QStringLiteral("TicketOrderHistoryModel(eventTicketSaleId: TS-1, eventId: EV-1")));

    // A status such as "02" is a text code, so the bare number 2 is refused instead of being
    // turned into "2".
    Json numberStatus = list.at(0);
    numberStatus["status"] = 2;
    EXPECT_THROW((void)TicketOrderHistoryModel::fromMap(numberStatus), rec::TypeError);
}

TEST(SellResponseModel, DataIsAbsentEmptyOrTicketsAndNothingElse)
{
    struct Case {
        const char* name;
        const char* text;
        // Tells "no list" (nullopt) from "a list of none" (0).
        std::optional<size_t> tickets;
        const char* writtenData;
    };
    const Case cases[] = {
        {"no data", R"({"success": true, "message": "ok"})", std::nullopt, "null"},
        {"data null", R"({"success": true, "message": "ok", "data": null})", std::nullopt, "null"},
        {"data empty", R"({"success": true, "message": "ok", "data": []})", 0u, "[]"},
    };
    for (const Case& c : cases) {
        const SellResponseModel answer = SellResponseModel::fromJson(QString::fromUtf8(c.text));
        EXPECT_TRUE(answer.success) << c.name;
        // Turns the optional list into an optional count, so one comparison checks both presence
        // and size. Without data both sides are nullopt; with [] both hold 0.
        EXPECT_EQ(answer.data ? std::optional<size_t>(answer.data->size()) : std::nullopt, c.tickets) << c.name;
        EXPECT_EQ(rec::dump(answer.toMap()["data"]), QString::fromUtf8(c.writtenData)) << c.name;
    }

    Json withTickets = Json::parse(R"({"success": false, "message": "Paiement en attente"})");
    // Wraps the single ticket in an array, the shape in which data is read; an object in its place
    // is among the refused cases below.
    withTickets["data"] = Json::array({firstTicket()});
    const SellResponseModel pending = SellResponseModel::fromMap(withTickets);
    ASSERT_EQ(pending.data->size(), 1u);
    EXPECT_EQ(pending.data->at(0).saleStatus, "02");
    // Equality with the source map also shows that a failed answer keeps its tickets: success
    // being false does not drop the data.
    EXPECT_EQ(pending.toMap(), withTickets);
    EXPECT_EQ(SellResponseModel::fromJson(pending.toJson()), pending);
    EXPECT_TRUE(pending.toString().startsWith(QStringLiteral(
        "SellResponseModel(success: false, message: Paiement en attente, data: [TicketOrderDetailItemModel(")));

    const char* bad[] = {
        R"({"success": true, "data": {}})",
        R"({"success": "true"})",
        R"({"message": 5})",
        R"({"data": [1]})",
    };
    for (const char* text : bad)
        EXPECT_THROW((void)SellResponseModel::fromJson(QString::fromUtf8(text)), rec::TypeError) << text;
    // A JSON string parses but is not an object, so it gives FormatError, where the cases above
    // give TypeError.
    EXPECT_THROW((void)SellResponseModel::fromJson(QStringLiteral("\"ok\"")), rec::FormatError);
}
