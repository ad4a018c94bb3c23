/*
 * Checks that event records survive the trip from JSON map to record to text and back, for the
 * plain event and for the statistics form that adds a sales total. Entry 0 of the shared fixture
 * serves as the filled case and entry 1 as the sparse one. One ordered key list states what an
 * event writes, and the statistics test extends it by the total. Malformed input goes through both
 * readers, since they must reject the same edits. The last test pins down an equality that depends
 * on which side is asked.
 */
#include "app/data/models/ticketing/event_model.h"
#include "app/data/models/ticketing/statistics_event_model.h"

#include "support/json_cases.h"
#include "support/record_asserts.h"

#include <gtest/gtest.h>

using rec::Json;

namespace {

Json fixtureEvents()
{
    return fixtureJson("ticketing/events.json");
}

// The order counts as well as the names: vectors compare position by position, so writing the same
// keys in another sequence fails the tests that use this list.
const std::vector<std::string> kEventKeys{
    "id", "name", "lieu", "description", "beneficiaryName", "imagesUrls", "dateStart", "dateEnd", "edition", "period",
    "isTop", "isFixTessalyCommission", "tessalyCommissionValue", "image", "beneficiaryId", "ticketDateStart",
    "ticketDateEnd", "postponedDateStart", "postponedDateEnd", "isPostponed", "isSoldOut", "eventHour"};

} // namespace

TEST(EventModel, ReadsTheEventListAndWritesEveryKeyBack)
{
    const Json list = fixtureEvents();
    const EventModel full = EventModel::fromMap(list.at(0));
    EXPECT_EQ(full.lieu, "Palais des Congrès");
    EXPECT_EQ(full.imagesUrls, QStringList({"https://img.example/ev1-a.png", "https://img.example/ev1-b.png"}));
    EXPECT_TRUE(full.isTop);
    // The commission keeps the kind of number it had in the JSON, so a real is not rounded to a
    // whole figure on reading.
    EXPECT_FALSE(full.tessalyCommissionValue.isInteger());
    EXPECT_EQ(full.eventHour, "20:00");
    // Missing dates become an empty optional, while a missing text such as lieu in the sparse
    // entry becomes "".
    EXPECT_FALSE(full.postponedDateStart.has_value());

    const EventModel bare = EventModel::fromMap(list.at(1));
    EXPECT_TRUE(bare.imagesUrls.isEmpty());
    EXPECT_FALSE(bare.isTop) << "null reads as false";
    EXPECT_FALSE(bare.dateEnd.has_value());
    EXPECT_EQ(bare.lieu, "");

    // Sparse entries must write the full key list too. Equality is checked between records,
    // because a null that was read as "" or false need not come back as null.
    for (const Json& source : list) {
        const EventModel event = EventModel::fromMap(source);
        const Json written = event.toMap();
        EXPECT_EQ(keysOf(written), kEventKeys);
        EXPECT_EQ(EventModel::fromMap(rec::parseObject(event.toJson())), event);
    }
    EXPECT_TRUE(bare.toMap()["dateEnd"].is_null());
    EXPECT_EQ(bare.toMap()["imagesUrls"], Json::array());
    EXPECT_TRUE(full.toString().startsWith(QStringLiteral("EventModel(id: EV-1, name: Nuit du Jazz, lieu: ")));
    EXPECT_TRUE(full.toString().endsWith(QStringLiteral(", eventHour: 20:00)")));
}

TEST(EventModel, MalformedEventsCannotBeRead)
{
    // An edit holds a name, the path to change and the new value; a final true removes the key
    // instead of setting it. eventHour and imagesUrls are required, so both absence and null fail,
    // whereas a null isTop is read as false.
    const JsonEdit cases[] = {
        {"no eventHour", "/eventHour", nullptr, true},
        {"eventHour null", "/eventHour", nullptr},
        {"eventHour a number", "/eventHour", 20},
        {"no imagesUrls", "/imagesUrls", nullptr, true},
        {"imagesUrls null", "/imagesUrls", nullptr},
        {"a number among imagesUrls", "/imagesUrls/1", 3},
        {"imagesUrls a text", "/imagesUrls", "a.png"},
        {"isTop 1", "/isTop", 1},
        {"isTop as text", "/isTop", "true"},
        {"commission as text", "/tessalyCommissionValue", "2.5"},
        {"name as a number", "/name", 7},
    };
    for (const JsonEdit& c : cases) {
        // The fixture is read afresh for each edit, so a case carries one fault and cannot inherit
        // that of the case before.
        const Json source = applied(fixtureEvents().at(0), c);
        EXPECT_THROW((void)EventModel::fromMap(source), rec::TypeError) << c.name;
        EXPECT_THROW((void)StatisticsEventModel::fromMap(source), rec::TypeError) << c.name;
    }
}

TEST(StatisticsEventModel, AddsTheTotalAsARealAfterTheEventFields)
{
    const Json list = fixtureEvents();
    const StatisticsEventModel withTotal = StatisticsEventModel::fromMap(list.at(0));
    EXPECT_EQ(withTotal.totalSellAmount, 5.0);
    EXPECT_EQ(StatisticsEventModel::fromMap(list.at(1)).totalSellAmount, 0.0);

    const Json written = withTotal.toMap();
    std::vector<std::string> keys = kEventKeys;
    keys.push_back("totalSellAmount");
    EXPECT_EQ(keysOf(written), keys);
    // A whole total must stay a real in the output: 5.0 is written as 5.0, not 5.
    EXPECT_TRUE(written["totalSellAmount"].is_number_float());
    EXPECT_TRUE(withTotal.toJson().endsWith(QStringLiteral(R"("eventHour":"20:00","totalSellAmount":5.0})")));
    EXPECT_EQ(StatisticsEventModel::fromMap(rec::parseObject(withTotal.toJson())), withTotal);

    // Calling through the base reference shows that toString is chosen by the object's real type;
    // the base version would stop after the event's closing parenthesis.
    const EventModel& asEvent = withTotal;
    EXPECT_EQ(asEvent.toString(), EventModel::fromMap(list.at(0)).toString() + ", totalSellAmount: 5.0")
        << "the event's text form, closing parenthesis included, then the total";
}

TEST(StatisticsEventModel, OnlyTheStatisticsSideTellsThemApart)
{
    const Json source = fixtureEvents().at(0);
    const EventModel event = EventModel::fromMap(source);
    const StatisticsEventModel statistics = StatisticsEventModel::fromMap(source);
    EXPECT_TRUE(event == statistics) << "the event side compares the event fields only";
    EXPECT_FALSE(statistics == event) << "the statistics side wants another statistics event";

    StatisticsEventModel otherTotal = statistics;
    // The event fields are still equal here, so the total alone (5.0 against 6) makes the two
    // differ.
    otherTotal.totalSellAmount = 6;
    EXPECT_FALSE(statistics == otherTotal);
    EXPECT_TRUE(statistics == StatisticsEventModel::fromMap(source));
    // Separately read equal records must hash alike, or hashed lookups would miss them.
    EXPECT_EQ(statistics.hashCode(), StatisticsEventModel::fromMap(source).hashCode());
    EXPECT_EQ(event.hashCode(), EventModel::fromMap(source).hashCode());
}
