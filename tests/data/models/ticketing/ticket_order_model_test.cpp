/*
 * Checks the order body built from a confirmed cart and the copy made with another total. Cart
 * entries become request lines in cart order, entries with quantity zero drop out, and the total
 * is taken as given.
 */
#include "app/data/models/ticketing/ticket_order_model.h"

#include <gtest/gtest.h>

using rec::Json;

TEST(TicketOrderModel, BodyOfAConfirmedCartHoldsOnlyTheChosenTypes)
{
    struct Case {
        const char* name;
        std::vector<TicketCartEntry> cart;
        const char* lines;
    };
    // From TT-1 at 0 and TT-2 at 2 a single line remains, TT-2 with 2. A cart of zeros gives the
    // same empty list as an empty cart, not an error.
    const Case cases[] = {
        {"a type at zero is left out", {{"TT-1", 0}, {"TT-2", 2}}, R"([{"EventTicketId":"TT-2","Quantity":2}])"},
        {"cart order is kept", {{"TT-2", 1}, {"TT-1", 3}},
         R"([{"EventTicketId":"TT-2","Quantity":1},{"EventTicketId":"TT-1","Quantity":3}])"},
        {"no lines", {}, "[]"},
        {"only zeros", {{"TT-1", 0}}, "[]"},
    };
    for (const Case& c : cases) {
        // The total is passed in, not added up from the lines, so it stays 15000 even when no line
        // is left.
        const TicketOrderModel order = TicketOrderModel::fromCart(rec::Number(15000), c.cart);
        const Json body = order.toMap();
        // The body keeps insertion order, with the total as its first key.
        EXPECT_EQ(body.begin().key(), "TotalAmount") << c.name;
        EXPECT_EQ(body["TotalAmount"], Json(15000)) << c.name;
        EXPECT_EQ(body["SalesEventTickets"], Json::parse(c.lines)) << c.name;
        EXPECT_EQ(body.size(), 2u) << c.name;
    }
}

TEST(TicketOrderModel, CopyWithReplacesOnlyTheTotal)
{
    const TicketOrderModel order(rec::Number(10000), {TicketRequestModel("TT-1", 2)});
    // The copy takes the new total and the same lines; the order it came from still shows 10000
    // below.
    const TicketOrderModel paid = order.copyWith(rec::Number(12500.5));
    EXPECT_EQ(paid.salesEventTickets, order.salesEventTickets);
    EXPECT_EQ(paid.toJson(),
              QStringLiteral(R"({"TotalAmount":12500.5,"SalesEventTickets":[{"EventTicketId":"TT-1","Quantity":2}]})"));
    // Passing no total means "keep the present one", so the copy equals its source.
    EXPECT_EQ(order.copyWith(std::nullopt), order);
    EXPECT_NE(paid, order);
    EXPECT_EQ(order.toString(),
              QStringLiteral("TicketOrderModel(TotalAmount: 10000, SalesEventTickets: "
                             "[TicketRequestModel(eventTicketId: TT-1, quantity: 2)])"));
}
