/*
 * Pins how a parsed JSON reply becomes a list of records, in two manners. The lenient one looks
 * for the list under given keys, drops elements it cannot read and reports trouble as a log line;
 * the strict one takes a bare array and throws on another shape or a bad element. Both are fed
 * literal JSON and compared by login, so no backend is needed.
 */
#include "app/data/requests/reply_shapes.h"

#include "app/data/models/auth/caissier_model.h"
#include "support/log_capture.h"

#include <gtest/gtest.h>

using rec::Json;

namespace {

QStringList logins(const std::vector<CaissierModel>& sellers)
{
    QStringList out;
    for (const CaissierModel& s : sellers)
        out << s.login;
    return out;
}

} // namespace

TEST(ReplyShapes, LenientListsFindTheirListAndSkipWhatTheyCannotRead)
{
    // Keys are tried in the order given: with a null under data, the list under items is read.
    // Elements that are no objects, such as 3 and "x", are dropped without a line, while an object
    // with a field of the wrong type is dropped with one.
    struct Case {
        const char* reply;
        QStringList read;
        const char* line; // nullptr: no line
    } cases[] = {
        {R"([{"login":"a"},{"login":"b"}])", {"a", "b"}, nullptr},
        {R"({"items":[{"login":"a"}]})", {"a"}, nullptr},
        {R"({"data":null,"items":[{"login":"a"}]})", {"a"}, nullptr},
        {R"({"data":{}})", {}, "getSellers: unexpected response shape (map without list)"},
        {R"({"other":[]})", {}, "getSellers: unexpected response shape (map without list)"},
        {"12", {}, "getSellers: unexpected response type number"},
        {R"([{"login":"a"},3,"x",{"login":"b"}])", {"a", "b"}, nullptr},
        {R"([{"login":5},{"login":"b"}])", {"b"}, "getSellers: skip malformed seller item: type 'int'"},
    };
    for (const Case& c : cases) {
        LogCapture logs;
        const auto sellers =
            ReplyShapes::lenientList("getSellers", "seller", Json::parse(c.reply), {"data", "items"}, &CaissierModel::fromMap);
        EXPECT_EQ(logins(sellers), c.read) << c.reply;
        if (c.line)
            EXPECT_TRUE(logs.contains(c.line)) << c.reply << "\n" << logs.all().toStdString();
        else
            EXPECT_TRUE(logs.lines().isEmpty()) << c.reply;
    }
    LogCapture logs;
    // Without an item name the line reads "skip malformed item", with a single space where the
    // name would stand.
    ReplyShapes::lenientList("getAllServicePackages", nullptr, Json::parse(R"([{"login":1}])"), {"data"},
                             &CaissierModel::fromMap);
    EXPECT_TRUE(logs.contains("getAllServicePackages: skip malformed item: "));
}

TEST(ReplyShapes, StrictListsRefuseAnyOtherShape)
{
    EXPECT_EQ(logins(ReplyShapes::strictList(Json::parse(R"([{"login":"a"}])"), &CaissierModel::fromMap)), QStringList{"a"});
    // A wrong outer shape is a FormatError, a wrong element or field a TypeError. One bad element
    // gives up the whole list, even after a good one.
    EXPECT_THROW(ReplyShapes::strictList(Json::parse(R"({"data":[]})"), &CaissierModel::fromMap), rec::FormatError);
    EXPECT_THROW(ReplyShapes::strictList(Json::parse(R"([{"login":"a"},1])"), &CaissierModel::fromMap), rec::TypeError);
    EXPECT_THROW(ReplyShapes::strictList(Json::parse(R"([{"login":1}])"), &CaissierModel::fromMap), rec::TypeError);
}
