/*
 * Checks two ticket records that look alike but follow different rules: the ticket type on sale
 * and the sales figures of a type. Both are read from fixtures, written in a fixed key order and
 * read again from their own text. The ticket type keeps prices as numbers of either kind, while
 * the statistics hold them as reals. Their advance-sale price keys are spelled differently, and
 * the tests hold each record to its own spelling.
 */
#include "app/data/models/ticketing/statistics_ticket_model.h"
#include "app/data/models/ticketing/ticket_model.h"

#include "support/json_cases.h"
#include "support/record_asserts.h"

#include <gtest/gtest.h>

using rec::Json;

namespace {

Json fixture(const char* name)
{
    return fixtureJson(QString::fromLatin1(name));
}

} // namespace

TEST(TicketModel, ReadsTicketTypesAndWritesThemBack)
{
    const Json list = fixture("ticketing/ticket_types.json");
    const TicketModel vip = TicketModel::fromMap(list.at(0));
    EXPECT_EQ(vip.quantity, 3) << "3.7 is truncated";
    EXPECT_EQ(vip.remainingQuantity, 40);
    // Unlike the quantity, a price keeps its fraction: 8000.5 stays 8000.5.
    EXPECT_FALSE(vip.promoPrice.isInteger());
    EXPECT_EQ(vip.promoPrice.toDouble(), 8000.5);
    EXPECT_EQ(vip.preventprice.toInt(), 7000);

    // An unrecognised key is passed over without an error, so a misspelt price shows up as 0 and
    // not as a failed read.
    const TicketModel standard = TicketModel::fromMap(list.at(1));
    EXPECT_EQ(standard.promoPrice.toDouble(), 0) << "\"promoPrice\" is not the key; \"promoprice\" is";
    EXPECT_FALSE(standard.description.has_value());

    const Json written = vip.toMap();
    EXPECT_EQ(keysOf(written), (std::vector<std::string>{"id", "beneficiaryEventId", "name", "description", "quantity",
                                                         "remainingQuantity", "isFixTessalyCommission",
                                                         "tessalyCommissionValue", "image", "sellingprice",
                                                         "promoprice", "dateEndPrevente", "preventprice"}));
    // The truncated value is what gets written: 3.7 is read as 3 and leaves as 3.
    EXPECT_EQ(written["quantity"], Json(3));
    EXPECT_TRUE(written["image"].is_null());
    // Records are compared, not maps, because truncation means the written map can differ from its
    // source.
    for (const Json& source : list) {
        const TicketModel ticket = TicketModel::fromMap(source);
        EXPECT_EQ(TicketModel::fromMap(rec::parseObject(ticket.toJson())), ticket);
    }
    EXPECT_TRUE(vip.toString().contains(QStringLiteral(", promoPrice: 8000.5, ")));
}

TEST(TicketModel, WrongKindsFailTheRead)
{
    // Kinds are not converted: a quoted figure, a 1 for a boolean or a number for a text fails the
    // read.
    const char* bad[] = {
        R"({"quantity": "3"})",
        R"({"remainingQuantity": true})",
        R"({"sellingprice": "10000"})",
        R"({"isFixTessalyCommission": 1})",
        R"({"id": 12})",
    };
    for (const char* text : bad)
        EXPECT_THROW((void)TicketModel::fromMap(Json::parse(text)), rec::TypeError) << text;
}

TEST(StatisticsTicketModel, ReadsFiguresAndWritesIntegersAndReals)
{
    const Json list = fixture("ticketing/ticket_statistics.json");
    const StatisticsTicketModel vip = StatisticsTicketModel::fromMap(list.at(0));
    EXPECT_EQ(vip.quantity, 12);
    EXPECT_EQ(vip.preventeprice, 7000.0);
    EXPECT_EQ(vip.ticketAmount, 9500.5);
    EXPECT_EQ(StatisticsTicketModel::fromMap(list.at(1)).preventeprice, 0.0)
        << "\"preventprice\" is the ticket type's key, not this one's";

    const Json written = vip.toMap();
    EXPECT_EQ(keysOf(written), (std::vector<std::string>{"quantity", "totalQuantity", "remainingQuantity",
                                                         "preventeprice", "name", "sellingprice", "ticketAmount"}));
    // Counts leave as integers and amounts as reals, even when whole: 12 stays 12, while 10000 is
    // written as 10000.0. The text form below follows the same split.
    EXPECT_TRUE(written["quantity"].is_number_integer());
    EXPECT_TRUE(written["sellingprice"].is_number_float());
    EXPECT_EQ(StatisticsTicketModel::fromMap(rec::parseObject(vip.toJson())), vip);
    EXPECT_EQ(vip.toString(),
              QStringLiteral("StatisticsTicketModel(quantity: 12, totalQuantity: 5, remainingQuantity: 7, "
                             "preventeprice: 7000.0, name: VIP, sellingprice: 10000.0, ticketAmount: 9500.5)"));
    EXPECT_THROW((void)StatisticsTicketModel::fromMap(Json::parse(R"({"ticketAmount": "9500"})")), rec::TypeError);
}
