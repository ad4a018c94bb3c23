#include "app/presentation/screens/history/sale_rows.h"

#include "app/data/models/pos/sale_texts.h"
#include "app/presentation/screens/history/offline_pending_sales.h"
#include "app/presentation/screens/history/sale_amounts.h"
#include "app/data/today_sales_cache_store.h"
#include "app/data/models/pos/sale_display_status.h"
#include "support/sale_history_samples.h"

#include <gtest/gtest.h>

using namespace SaleSamples;

namespace {

// A day of the report's sales with what makes them differ: a cancelled one, a credit, a line on
// promotion, payments without amounts, older keys, a customer, a sale without a date.
rec::Json variedSales()
{
    rec::Json sales = rec::Json::array();
    sales.push_back(sale("S-1", "10000001", "2026-12-16T09:15:00", 1500));
    sales.push_back(sale("S-2", "10000002", "2026-12-16T11:40:00", 2000, "02", 2000));
    rec::Json credit = sale("S-3", "10000003", "2026-12-16T14:05:00", 5000, "01", 3000);
    credit["isFullyPaid"] = false;
    credit["remainingAmount"] = 2000;
    credit["customer"] = customer("c-1");
    sales.push_back(credit);
    rec::Json promoted = sale("S-4", "10000004", "2026-12-16T08:00:00", 0, "01", 1600);
    promoted["salesProducts"][0]["promoRate"] = 20;
    promoted["salesProducts"][0]["productAmount"] = 1000;
    promoted.erase("totalAmount");
    sales.push_back(promoted);
    sales.push_back(rec::Json{{"SaleId", "S-5"}, {"Reference", "10000005"}, {"TransactionDate", "2026-12-16T12:00:00"},
                              {"Amount", "700"}, {"Transactions", rec::Json::array({{{"Amount", 700}, {"Method", "bankcard"}}})}});
    sales.push_back(sale("S-6", "10000006", "not a date", 300));
    return sales;
}

SaleTexts textsOf(const rec::Json& sales)
{
    const QByteArray body = report(sales);
    return saleTextsOfReport(&body, [&body] { return rec::parse(body); });
}

QStringList idsOf(const SaleRows& rows)
{
    QStringList ids;
    for (const SaleHistoryModel& sale : rows)
        ids << sale.saleId;
    return ids;
}

} // namespace

// A list keeps its sales as the report's texts and reads each one again when asked: it gives the
// records the reader gives, and what it keeps beside each is what the record says.
TEST(SaleRowsTest, SalesKeptAsTheirTextsReadAsTheRecordsTheyAre)
{
    const rec::Json sales = variedSales();
    const SaleRows rows = SaleRows::ofTexts(textsOf(sales), &saleOfReportText);
    ASSERT_EQ(rows.size(), sales.size());
    for (size_t i = 0; i < sales.size(); ++i) {
        SCOPED_TRACE(i);
        const SaleHistoryModel record = SaleHistoryModel::fromMap(sales[i]);
        EXPECT_TRUE(rows.isText(i));
        EXPECT_EQ(rows.at(i), record);
        const SaleRows::Row& row = rows.row(i);
        EXPECT_EQ(row.total, resolvedSaleDisplayTotal(record));
        EXPECT_EQ(row.status, resolveSaleDisplayStatus(record));
        EXPECT_EQ(row.cancelled, saleIsCancelled(record));
        EXPECT_EQ(row.paymentsWithoutAmounts, allTxZero(record));
        EXPECT_EQ(row.key, qHash(saleUniqueKey(record)));
    }
    EXPECT_EQ(rows.row(3).total, 800) << "the line's price after its promotion";
    EXPECT_EQ(rows.row(2).status, SaleDisplayStatus::credit);
    EXPECT_EQ(rows.row(5).moment, SaleRows::Row::noMoment);
    const SaleSummary summary = summarizeSales(rows);
    EXPECT_EQ(summary.cancelledCount, 1);
    EXPECT_EQ(summary.validatedCount, 5);

    // A list of the same sales as records sums and orders the same.
    std::vector<SaleHistoryModel> records;
    for (const rec::Json& map : sales)
        records.push_back(SaleHistoryModel::fromMap(map));
    const SaleSummary ofRecords = summarizeSales(records);
    EXPECT_EQ(ofRecords.total, summary.total);
    EXPECT_EQ(ofRecords.cancelled, summary.cancelled);
}

// Queued sales merge into a list of texts: the texts stay shared, a queued sale whose key is
// listed already is left out, the rows go newest first, and the earlier queued rows give way to
// the new queue.
TEST(SaleRowsTest, QueuedSalesMergeIntoAListOfTextsNewestFirst)
{
    const SaleRows read = SaleRows::ofTexts(textsOf(variedSales()), &saleOfReportText);
    const std::vector<rec::Json> snapshot = {queuedSale("20000001", "uuid-q1", 1200, "2026-12-16T15:00:00"),
                                             queuedSale("10000002", "S-2", 900, "2026-12-16T16:00:00")};
    std::vector<size_t> positions;
    const SaleRows merged = withOfflinePendingSales(read, buildOfflinePendingSales(snapshot, std::nullopt), &positions);
    // (a sale without a date has no place of its own in the order)
    QStringList dated = idsOf(merged);
    dated.removeAll(QStringLiteral("S-6"));
    EXPECT_EQ(dated, QStringList({"uuid-q1", "S-3", "S-5", "S-2", "S-1", "S-4"}));
    EXPECT_FALSE(merged.isText(0));
    EXPECT_TRUE(merged.row(0).offline);
    for (size_t i = 1; i < merged.size(); ++i)
        EXPECT_TRUE(merged.isText(i)) << i;
    ASSERT_EQ(positions.size(), read.size());
    for (size_t i = 0; i < read.size(); ++i)
        EXPECT_EQ(merged.at(positions[i]).saleId, read.at(i).saleId);

    // The queue emptied: its rows go, the others stay as they are kept.
    const SaleRows emptied = withOfflinePendingSales(merged, {});
    QStringList left = idsOf(emptied);
    left.removeAll(QStringLiteral("S-6"));
    EXPECT_EQ(left, QStringList({"S-3", "S-5", "S-2", "S-1", "S-4"}));
    EXPECT_EQ(emptied.size(), read.size());
}

// The day's copy read as texts gives the sales the store's own reader gives.
TEST(SaleRowsTest, TheDaysCopyReadAsTextsGivesTheSalesOfItsReader)
{
    std::vector<SaleHistoryModel> sales;
    for (const rec::Json& map : variedSales())
        sales.push_back(SaleHistoryModel::fromMap(map));
    const QString day = QStringLiteral("2026-12-16");
    const QByteArray stored = TodaySalesCacheStore::storedBytes(sales, day);
    const std::vector<SaleHistoryModel> expected = TodaySalesCacheStore::salesOfStoredText(stored, day);
    const QDate ofDay(2026, 12, 16);
    const SaleRows rows = SaleRows::ofTexts(TodaySalesCacheStore::textsOfStoredText(stored), &TodaySalesCacheStore::saleOfStoredText,
                                            [&ofDay](const SaleHistoryModel& sale) { return TodaySalesCacheStore::_isUsableSaleOf(sale, ofDay); });
    ASSERT_EQ(rows.size(), expected.size());
    for (size_t i = 0; i < rows.size(); ++i)
        EXPECT_EQ(rows.at(i), expected[i]) << i;
}

// A report says which sales it holds only with its list: none, null or another kind of value is
// no list of the day (not an empty day), and a sale that is not an object makes the list fail.
TEST(SaleRowsTest, AReportWithoutItsListOfSalesOrWithAnUnreadableSaleFails)
{
    for (const QByteArray& body : {QByteArray("{}"), QByteArray(R"({"sales":null})"), QByteArray(R"({"sales":{"saleId":"S-1"}})"),
                                  QByteArray(R"([{"saleId":"S-1"}])")}) {
        EXPECT_THROW(saleTextsOfReport(&body, [&body] { return rec::parse(body); }), rec::FormatError) << body.toStdString();
    }
    const QByteArray empty = R"({"sales":[],"count":0})";
    EXPECT_TRUE(saleTextsOfReport(&empty, [&empty] { return rec::parse(empty); }).empty());
    // A text the scanner leaves to the parser (a byte order mark) gives the same texts' sales.
    const QByteArray marked = "\xEF\xBB\xBF" + report(variedSales());
    const SaleTexts texts = saleTextsOfReport(nullptr, [&marked] { return rec::parse(marked.mid(3)); });
    EXPECT_EQ(idsOf(SaleRows::ofTexts(texts, &saleOfReportText)), QStringList({"S-1", "S-2", "S-3", "S-4", "S-5", "S-6"}));

    const QByteArray unreadable = R"({"sales":[{"saleId":"S-1"},3]})";
    EXPECT_THROW(SaleRows::ofTexts(saleTextsOfReport(&unreadable, {}), &saleOfReportText), rec::FormatError);
}

namespace {

// Sales unlike one another in what packing sees: the report's own, one in scripts of several
// bytes a character, an empty record, and the largest a day may hold (hundreds of lines, longer
// than the dictionary and than what a text may refer back).
rec::Json salesToPack()
{
    rec::Json sales = variedSales();
    rec::Json unicode = sale("S-7", "10000007", "2026-12-16T10:30:00", 4200);
    unicode["sellerName"] = "Ésaïe Kpodo ☕ 佐藤 علي 𝄞";
    unicode["salesProducts"][0]["productName"] = "Thé à la menthe — 茶 — شاي";
    sales.push_back(unicode);
    sales.push_back(rec::Json::object());
    rec::Json largest = sale("S-9", "10000009", "2026-12-16T18:00:00", 150000);
    for (int i = 0; i < 400; ++i)
        largest["salesProducts"].push_back(largest["salesProducts"][i % 2]);
    sales.push_back(largest);
    return sales;
}

} // namespace

// A list keeps its texts packed: each sale reads back as the record its own text gives, and its
// text as the bytes that came, whichever sale the dictionary was made from; a change adds records
// beside the packed texts and leaves those as they were.
TEST(SaleRowsTest, APackedListGivesTheSalesAndTextsThatCame)
{
    rec::Json firstLargest = salesToPack();
    std::rotate(firstLargest.begin(), firstLargest.end() - 1, firstLargest.end());
    rec::Json firstEmpty = salesToPack();
    std::rotate(firstEmpty.begin(), firstEmpty.end() - 2, firstEmpty.end());
    for (const rec::Json& sales : {salesToPack(), firstLargest, firstEmpty}) {
        SCOPED_TRACE(sales.front().value("saleId", "(no id)"));
        const SaleTexts texts = textsOf(sales);
        const SaleRows rows = SaleRows::ofTexts(texts, &saleOfReportText);
        ASSERT_EQ(rows.size(), sales.size());
        for (size_t i = 0; i < rows.size(); ++i) {
            SCOPED_TRACE(i);
            ASSERT_TRUE(rows.isText(i));
            EXPECT_EQ(rows.at(i), saleOfReportText(texts.at(i)));
            const std::optional<QByteArray> text = rows.textOf(i);
            ASSERT_TRUE(text);
            EXPECT_EQ(std::string_view(text->constData(), size_t(text->size())), texts.at(i));
        }

        // The sale of S-2 cancelled and a queued sale added: records beside the texts.
        SaleRows::Builder builder(&rows);
        for (size_t i = 0; i < rows.size(); ++i) {
            const SaleHistoryModel sale = rows.at(i);
            if (sale.saleId == QLatin1String("S-2")) {
                SaleHistoryModel::Changes changes;
                changes.statusCode = QStringLiteral("02");
                builder.add(sale.copyWith(changes));
            } else {
                builder.add(rows, i);
            }
        }
        builder.add(SaleHistoryModel::fromMap(sale("Q-1", "20000001", "2026-12-16T19:00:00", 900)));
        const SaleRows changed = builder.build();
        ASSERT_EQ(changed.size(), rows.size() + 1);
        for (size_t i = 0; i < rows.size(); ++i) {
            SCOPED_TRACE(i);
            const bool cancelled = rows.at(i).saleId == QLatin1String("S-2");
            EXPECT_EQ(changed.isText(i), !cancelled);
            EXPECT_EQ(changed.at(i).statusCode, cancelled ? QStringLiteral("02") : rows.at(i).statusCode);
            EXPECT_EQ(changed.textOf(i), cancelled ? std::nullopt : rows.textOf(i));
        }
        EXPECT_EQ(changed.at(rows.size()).saleId, QStringLiteral("Q-1"));
        EXPECT_FALSE(changed.textOf(rows.size()));
    }
}

// A day of the backend's sales is kept in a small part of its text.
TEST(SaleRowsTest, ADayOfSalesIsKeptInASmallPartOfItsText)
{
    rec::Json sales = rec::Json::array();
    for (int i = 0; i < 500; ++i)
        sales.push_back(sale(QStringLiteral("5e0c%1-8d2a-4b7f-9c31-0000002558a1").arg(i, 4, 16, QLatin1Char('0')),
                             QString::number(10000000 + i), QStringLiteral("2026-12-16T%1:%2:00").arg(7 + i / 60, 2, 10, QLatin1Char('0')).arg(i % 60, 2, 10, QLatin1Char('0')),
                             300 + (i * 37) % 9000, i % 17 ? QStringLiteral("01") : QStringLiteral("02"), 300 + (i * 37) % 9000));
    const SaleTexts texts = textsOf(sales);
    size_t textBytes = 0;
    for (size_t i = 0; i < texts.size(); ++i)
        textBytes += texts.at(i).size();
    const SaleRows rows = SaleRows::ofTexts(texts, &saleOfReportText);
    EXPECT_LT(rows.packedBytes() * 4, textBytes) << rows.packedBytes() << " bytes kept of " << textBytes;
}

// The day's copy made from a packed list is, byte for byte, the texts that came (the one-time
// codes written null), joined as a list: the sales of another day and the queued records apart.
TEST(SaleRowsTest, TheDaysCopyOfAPackedListIsTheTextsThatCame)
{
    const rec::Json sales = salesToPack();
    const SaleTexts texts = textsOf(sales);
    const SaleRows rows = SaleRows::ofTexts(texts, &saleOfReportText);
    const QDate day(2026, 12, 16);
    QByteArray expected = "[";
    for (size_t i = 0; i < texts.size(); ++i) {
        if (!TodaySalesCacheStore::_isUsableSaleOf(TodaySalesCacheStore::_normalizeSale(rows.at(i)), day))
            continue;
        if (expected.size() > 1)
            expected += ',';
        expected += QByteArray(texts.at(i).data(), qsizetype(texts.at(i).size())).replace("\"otp\":\"4471\"", "\"otp\":null");
    }
    expected += ']';
    ASSERT_GT(expected.count("\"saleId\""), 5);

    const TodaySalesCacheStore::KeptSaleAt at = [&rows](size_t i) {
        return TodaySalesCacheStore::KeptSale{rows.at(i), rows.textOf(i)};
    };
    const TodaySalesCacheStore::KeptTextAt textAt = [&rows](size_t i) { return rows.textOf(i); };
    const QByteArray stored = TodaySalesCacheStore::storedBytes(rows.size(), at, textAt, QStringLiteral("2026-12-16"));
    EXPECT_EQ(stored, expected);
    EXPECT_FALSE(stored.contains("\"otp\":\"4471\""));
}
