#include "app/data/requests/report_requests.h"

#include "app/data/models/pos/sale_texts.h"
#include "app/presentation/screens/history/sale_rows.h"
#include "support/backend_fixture.h"
#include "support/sale_history_samples.h"

#include <qcoro/qcorotask.h>

#include <gtest/gtest.h>

#include <optional>

using namespace SaleSamples;

// A day of sales is read as the report arrives: its sales are found in the bytes as they come and
// read in runs on the pool, never from the whole text. Whatever the text, the list is the one the
// whole text read at once gives, or none when that refuses it.

namespace {

// The ids of the sales a list holds, in order; none for no list.
using Ids = std::optional<std::string>;

std::string idsOf(const SaleRows& rows)
{
    QStringList ids;
    for (const SaleHistoryModel& sale : rows)
        ids << sale.saleId;
    return ids.join(QLatin1Char(',')).toStdString();
}

// What the whole text read at once gives.
Ids idsReadWhole(const QByteArray& body)
{
    try {
        return idsOf(SaleRows::ofTexts(saleTextsOfReport(&body, [&body] { return rec::parse(body); }), &saleOfReportText));
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

rec::Json daySales(int count)
{
    rec::Json sales = rec::Json::array();
    for (int i = 0; i < count; ++i)
        sales.push_back(sale(QStringLiteral("S-%1").arg(i), QStringLiteral("1%1").arg(i, 7, 10, QLatin1Char('0')),
                             QStringLiteral("2026-12-16T%1:%2:00").arg(8 + i % 10, 2, 10, QLatin1Char('0')).arg(i % 60, 2, 10, QLatin1Char('0')),
                             100 + i));
    return sales;
}

} // namespace

class SaleReportReadingTest : public BackendTest {
protected:
    void SetUp() override
    {
        BackendTest::SetUp();
        signIn();
    }

    // The list read as the report arrives, none when the read fails.
    Ids idsReadAsItArrives(int status, const QByteArray& body, const QByteArray& contentType)
    {
        backend->on("POST", kReportAddress).reply(status, body, contentType);
        const auto packing = std::make_shared<SaleRows::Packing>(&saleOfReportText);
        const ReadFailure failure = QCoro::waitFor(ReportRequests::readSalesReport("2026-12-16", "2026-12-16", packing));
        if (failure != ReadFailure::none)
            return std::nullopt;
        try {
            return idsOf(packing->finish());
        } catch (const rec::FormatError&) {
            return std::nullopt;
        }
    }
};

TEST_F(SaleReportReadingTest, AReportReadAsItArrivesGivesWhatTheWholeTextGives)
{
    const QByteArray three = report(daySales(3));
    const QByteArray other = report(rec::Json::array({sale("S-9", "19999999", "2026-12-16T07:00:00", 50)}));
    const QByteArray sales = three.mid(1, three.size() - 2); // "sales":[...]
    const QByteArray cases[] = {
        three,
        "\xEF\xBB\xBF" + three,                                      // a byte order mark
        " \r\n" + three + "\n ",                                     // white space around
        R"({"count":3,"unused":{"a":[1,{"b":"]}"}]},)" + sales + "}", // members before the list
        "{" + sales + R"(,"sales":[]})",                             // a later list replaces it
        other.chopped(1) + "," + sales + "}",                        // the same, with sales
        "{" + sales + R"(,"sales":null})",                           // the last member is no list
        R"({"sales":[{"SaleId":"S-1","big":123456789012345678901234567890}]})", // left to the parser
        R"({"sales":[{"SaleId":"S-1"},3]})",                         // a sale that is no record
        R"({"sales":[{"SaleId":"S-1"},,{"SaleId":"S-2"}]})",
        R"({"sales":[{"SaleId":"S-1"}]} x)",                         // something after the object
        three.chopped(3),                                             // cut short
        "{}",
        R"({"sales":{"SaleId":"S-1"}})",
        R"([{"SaleId":"S-1"}])",
        "",
    };
    for (const QByteArray& body : cases) {
        const Ids whole = idsReadWhole(body);
        for (const QByteArray& type : {QByteArray("application/json; charset=utf-8"), QByteArray("application/json")})
            EXPECT_EQ(idsReadAsItArrives(200, body, type), whole) << body.left(300).toStdString() << " as " << type.toStdString();
    }
    // A body of another charset is read whole, as it was; another status gives no list.
    EXPECT_EQ(idsReadAsItArrives(200, three, "application/json; charset=iso-8859-1"), idsReadWhole(three));
    EXPECT_EQ(idsReadAsItArrives(500, three, "application/json"), std::nullopt);
}

TEST_F(SaleReportReadingTest, ADayOfTheBackendsRecordsComesWholeAndInOrder)
{
    // About 7 MB: many runs, more than may wait to be read at once.
    const rec::Json sales = daySales(3000);
    const Ids read = idsReadAsItArrives(200, report(sales), "application/json; charset=utf-8");
    QStringList expected;
    for (int i = 0; i < 3000; ++i)
        expected << QStringLiteral("S-%1").arg(i);
    EXPECT_EQ(read, expected.join(QLatin1Char(',')).toStdString());

    // One sale that does not read, near the end: no list.
    for (const rec::Json& bad : {rec::Json(3), rec::Json{{"SaleId", "S-x"}, {"Customer", 5}}}) {
        rec::Json broken = sales;
        broken[2900] = bad;
        EXPECT_EQ(idsReadWhole(report(broken)), std::nullopt);
        EXPECT_EQ(idsReadAsItArrives(200, report(broken), "application/json"), std::nullopt) << bad.dump();
    }
}
