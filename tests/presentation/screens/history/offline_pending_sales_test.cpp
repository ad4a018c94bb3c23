/*
 * Checks the sales listed beside the server's own: the stored copy of the day's sales and the
 * sales queued while offline. The first path goes from saveToday and loadToday to
 * reconcileWithTodayCache, which asks the backend about cached sales that the server did not list.
 * The second goes from loadOfflinePendingSnapshot, which gathers the queued records for the
 * signed-in shop, to buildOfflinePendingSales, which makes rows of them, and to
 * mergeOfflinePendingSales, which puts those among the others. The clock and the session are
 * global, so a test that queues or loads sales must sign its shop in first.
 */
#include "app/presentation/screens/history/offline_pending_sales.h"
#include "app/data/today_sales_cache_store.h"

#include "app/data/local_cache_store.h"
#include "app/data/local_storage.h"
#include "app/data/offline_sale_send_log.h"
#include "app/data/offline_sales_queue_repository.h"
#include "app/data/storage_keys.h"
#include "app/presentation/screens/history/sale_list_model.h"
#include "app/presentation/state/pos_offline_cash_sale_cubit.h"
#include "app/utils/globals.h"
#include "app/utils/now_source.h"
#include "support/backend_fixture.h"
#include "support/sale_history_samples.h"
#include "app/data/signed_in_session.h"
#include "support/signed_in_edit.h"

#include <QDir>
#include <QTemporaryDir>

using namespace SaleSamples;

namespace {

// The cache keeps the sales of this date only, and a queued sale whose date cannot be read is
// given this time.
const QDateTime kNow(QDate(2026, 12, 16), QTime(15, 30));

SaleHistoryModel saleOf(const rec::Json& map)
{
    return SaleHistoryModel::fromMap(map);
}

// Reads the raw text from the local store, past TodaySalesCacheStore, so the tests see what was
// written and not what loadToday makes of it.
QString stored(const char* key)
{
    return QCoro::waitFor(LocalCacheStore::instance().read(key)).toString();
}

} // namespace

class OfflinePendingSalesTest : public BackendTest {
protected:
    void SetUp() override
    {
        BackendTest::SetUp();
        setNowSource([] { return kNow; });
    }
    void TearDown() override
    {
        // The clock is global, so left in place it would reach the tests that run after this one.
        setNowSource({});
        BackendTest::TearDown();
    }

    // A session of the shop with that id.
    static void signInShop(const char* shop)
    {
        signIn();
        editSignedIn([&](ResultModel& record) { record.beneficiaryId = QString::fromLatin1(shop); });
    }

    // Converts with no filter and sorts the references, so the comparisons do not depend on the
    // order in which the sources were read.
    static QStringList referencesOf(const std::vector<rec::Json>& snapshot)
    {
        QStringList references;
        for (const SaleHistoryModel& row : buildOfflinePendingSales(snapshot, std::nullopt))
            references << row.reference;
        references.sort();
        return references;
    }

    TodaySalesCacheStore cache;
};

TEST_F(OfflinePendingSalesTest, TheDaysCacheKeepsTodaysSalesWithoutOneTimeCodes)
{
    std::vector<SaleHistoryModel> sales = {
        saleOf(sale("S-1", "1001", "2026-12-16T09:00:00", 1500)),
        saleOf(sale("S-2", "1002", "2026-12-15T23:59:00", 800)),   // yesterday: not kept
        saleOf(sale("", "", "2026-12-16T10:00:00", 300)),           // no identity: not kept
        saleOf(sale("S-4", "1004", "not a date", 300)),             // no date: not kept
    };
    // Cleared on the model, after parsing, so that it is the save which has to fill the ticket
    // from the reference 1001.
    sales[0].referenceTicket.clear();
    QCoro::waitFor(cache.saveToday(sales));

    EXPECT_EQ(stored(StorageKeys::todaySalesCacheDateV2), QStringLiteral("2026-12-16"));
    const rec::Json array = rec::parse(stored(StorageKeys::todaySalesCacheV2));
    ASSERT_EQ(array.size(), 1u);
    // The count pins the stored form: a field added to it or taken from it has to be changed here
    // as well.
    EXPECT_EQ(array[0].size(), 22u);
    EXPECT_EQ(array[0]["referenceTicket"], "1001") << "the ticket falls back to the reference";
    const rec::Json& payment = array[0]["beneficiaryTransactions"][0];
    ASSERT_TRUE(payment.contains("otp")) << "the key stays";
    EXPECT_TRUE(payment["otp"].is_null());
    // Searches the whole text, so the code may not remain under another key either.
    EXPECT_FALSE(stored(StorageKeys::todaySalesCacheV2).contains(QStringLiteral("4471")));

    const std::vector<SaleHistoryModel> loaded = QCoro::waitFor(cache.loadToday());
    ASSERT_EQ(loaded.size(), 1u);
    EXPECT_EQ(loaded[0].saleId, QStringLiteral("S-1"));

    // The next day the cache reads as empty; so does unreadable content.
    setNowSource([] { return kNow.addDays(1).addSecs(-15 * 3600 - 29 * 60); }); // 00:01 the next day
    EXPECT_TRUE(QCoro::waitFor(cache.loadToday()).empty());
    // Back on the stored day, and the loop replaces the text of the sales but not the stored date,
    // so the empty results come from the content alone.
    setNowSource([] { return kNow; });
    for (const char* content : {"{", "{\"sales\": []}", "[1, \"x\"]", ""}) {
        QCoro::waitFor(LocalCacheStore::instance().write(StorageKeys::todaySalesCacheV2, QString::fromLatin1(content)));
        EXPECT_TRUE(QCoro::waitFor(cache.loadToday()).empty()) << content;
    }
}

// The day's copy is read sale by sale from its text; a text that reader leaves to the JSON parser
// (here a number beyond 64 bits in a field no sale reads) gives the same sales.
TEST_F(OfflinePendingSalesTest, TheDaysCacheReadsTheSameSalesWhicheverReaderTakesItsText)
{
    const rec::Json today = sale("S-1", "1001", "2026-12-16T09:00:00", 1500);
    rec::Json noTicket = sale("S-2", "1002", "2026-12-16T10:00:00", 800);
    noTicket["referenceTicket"] = "";
    // Between the sales of the day lie a number, a text and a sale of the 15th: an element that is
    // left out must not stop the reading of those after it.
    const QByteArray sales = rec::dumpUtf8(today) + ", 7, \"text\", " + rec::dumpUtf8(sale("S-3", "1003", "2026-12-15T23:00:00", 300))
                           + ", " + rec::dumpUtf8(noTicket);
    // The second text adds a leading space and a sale whose extra number, about 1.2e29, is past
    // the unsigned 64-bit limit of about 1.8e19. That sale has no date and is dropped, so both
    // texts must give the same two sales.
    for (const QByteArray& stored : {"[" + sales + "]", " [" + sales + ", {\"saleId\": \"S-9\", \"x\": 123456789012345678901234567890}]"}) {
        SCOPED_TRACE(stored.right(60).toStdString());
        const std::vector<SaleHistoryModel> read = TodaySalesCacheStore::salesOfStoredText(stored, QStringLiteral("2026-12-16"));
        ASSERT_EQ(read.size(), 2u) << "the sales of the day; no element that is no sale, no sale of another day or without a date";
        EXPECT_EQ(read[0].toJson(), saleOf(today).toJson());
        EXPECT_EQ(read[1].saleId, QStringLiteral("S-2"));
        EXPECT_EQ(read[1].referenceTicket, QStringLiteral("1002")) << "normalised";
    }
}

TEST_F(OfflinePendingSalesTest, OfOverlappingSavesOfTheDaysCacheTheLastBegunIsKeptAndReadsBackWhole)
{
    // The older list is long, so that its text is ready after the newer one's.
    std::vector<SaleHistoryModel> older;
    for (int i = 0; i < 3000; ++i)
        older.push_back(saleOf(sale(QStringLiteral("S-old-%1").arg(i), QString::number(5000 + i), "2026-12-16T09:00:00", 500)));
    // A QCoro task runs from its call up to its first suspension, so the older save has begun
    // before the newer one is created. The order of these two lines decides which list is kept.
    QCoro::Task<> olderSave = cache.saveToday(older);
    QCoro::Task<> newerSave = cache.saveToday({saleOf(sale("S-new", "9001", "2026-12-16T10:00:00", 700))});
    // Both saves must be over before the read below, or the older one could still be at work while
    // the result is checked.
    QCoro::waitFor(std::move(newerSave));
    QCoro::waitFor(std::move(olderSave));

    const std::vector<SaleHistoryModel> kept = QCoro::waitFor(cache.loadToday());
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].saleId, QStringLiteral("S-new"));

    // A long list comes back whole and in its order.
    QCoro::waitFor(cache.saveToday(older));
    const std::vector<SaleHistoryModel> loaded = QCoro::waitFor(cache.loadToday());
    ASSERT_EQ(loaded.size(), older.size());
    // ASSERT stops at the first difference; a shifted list would otherwise be reported thousands
    // of times.
    for (size_t i = 0; i < older.size(); ++i)
        ASSERT_EQ(loaded[i].saleId, older[i].saleId) << i;
}

TEST_F(OfflinePendingSalesTest, QueuedSalesBecomeNotSynchronisedRows)
{
    // Loses its SalesId, and its amount of 500 becomes the text 750: the row must take its id from
    // the reference 2002 and read the text as a number.
    rec::Json noMethod = queuedSale("2002", "", 500, "2026-12-16T11:00:00", "");
    noMethod["transaction"].erase("SalesId");
    noMethod["transaction"]["Amount"] = "750";
    // The barest record still taken as a sale: no reference, no id, no payment, and an amount and
    // a date that cannot be read. It must give a row with fallback values, or a sale waiting in
    // the queue would be missing from the list.
    rec::Json noPayment = queuedSale("", "", 0, "bad date", "");
    noPayment["transaction"].erase("Reference");
    noPayment["transaction"].erase("Referenceticket");
    noPayment["transaction"].erase("SalesId");
    noPayment["transaction"]["Amount"] = "n/a";
    noPayment.erase("payment");
    const std::vector<rec::Json> snapshot = {queuedSale("1001", "uuid-1", 3500, "2026-12-16T12:00:00", "BANKCARD"), noMethod,
                                             noPayment, rec::Json("not a map")};

    const std::vector<SaleHistoryModel> rows = buildOfflinePendingSales(snapshot, std::nullopt);
    // Four records give three rows: the plain string is passed over without an error.
    ASSERT_EQ(rows.size(), 3u);
    const SaleHistoryModel& first = rows[0];
    EXPECT_EQ(first.statusCode, QStringLiteral("OFFLINE"));
    EXPECT_EQ(first.status, QStringLiteral("Non synchronisee"));
    EXPECT_EQ(first.saleId, QStringLiteral("uuid-1"));
    EXPECT_EQ(first.reference, QStringLiteral("1001"));
    EXPECT_EQ(first.totalAmount.toDouble(), 3500);
    ASSERT_EQ(first.beneficiaryTransactions.size(), 1u);
    EXPECT_EQ(first.beneficiaryTransactions[0].beneficiaryTransactionId, QStringLiteral("offline_uuid-1"));
    EXPECT_EQ(first.beneficiaryTransactions[0].transactionstatus, QStringLiteral("PENDING_SYNC"));
    EXPECT_EQ(first.beneficiaryTransactions[0].method, QStringLiteral("Chèque"));
    ASSERT_EQ(first.salesProducts.size(), 1u);
    // With a quantity of 2, the total of 3500 gives a unit price of 1750, and 1750 x 2 gives the
    // line's amount back.
    EXPECT_EQ(first.salesProducts[0].sellingprice.toDouble(), 1750);
    EXPECT_EQ(first.salesProducts[0].productAmount.toDouble(), 3500) << "unit amount x quantity";

    EXPECT_EQ(rows[1].saleId, QStringLiteral("2002")) << "no SalesId: the reference";
    EXPECT_EQ(rows[1].totalAmount.toDouble(), 750) << "numeric text";
    EXPECT_EQ(rows[1].beneficiaryTransactions[0].method, QStringLiteral("1")) << "the payment mode's number";
    EXPECT_EQ(rows[2].totalAmount.toDouble(), 0);
    EXPECT_EQ(rows[2].beneficiaryTransactions[0].method, QStringLiteral("Cash"));
    EXPECT_EQ(rows[2].date, rec::isoText(kNow)) << "an unreadable date: now";
    EXPECT_EQ(saleUniqueKey(rows[2]), rows[2].date + QStringLiteral("_0"));

    // The leading space is dropped, then 00 is found inside 1001 and 2002; the row without a
    // reference does not match.
    EXPECT_EQ(buildOfflinePendingSales(snapshot, QStringLiteral(" 00")).size(), 2u) << "filter on the reference";

    // Merging keeps one row per key and puts the newest first.
    std::vector<SaleHistoryModel> sales = {saleOf(sale("uuid-1", "1001", "2026-12-16T12:00:00", 3500)),
                                           saleOf(sale("S-9", "9009", "2026-12-16T13:00:00", 100))};
    // Two sales and three rows give four entries, since uuid-1 is on both sides. By time they are
    // 15:30 for the row dated now, 13:00 for S-9, 12:00 for uuid-1 and 11:00 for 2002.
    mergeOfflinePendingSales(sales, rows);
    QStringList order;
    for (const SaleHistoryModel& s : sales)
        order << s.saleId;
    EXPECT_EQ(order, QStringList({QString(), "S-9", "uuid-1", "2002"})) << "the row dated now comes first";
}

TEST_F(OfflinePendingSalesTest, TheSnapshotListsASaleOnceWhereverItIsKept)
{
    signInShop("B-7"); // the shop the sample sales name
    // Declared before the repository, so that the folder is deleted only once the repository,
    // whose files lie in it, is gone.
    QTemporaryDir folder;
    OfflineSalesQueueRepository repository({QDir(folder.path()).filePath(QStringLiteral("queue")), {}});
    PosOfflineCashSaleCubit queue(repository);
    const rec::Json queued = queuedSale("1001", "uuid-1", 3500, "2026-12-16T12:00:00");
    QCoro::waitFor(queue.addToList(queued, true));
    // Holds uuid-1 a second time next to a sale found nowhere else, so the queue and this list
    // together must come out as two sales.
    const rec::Json legacy = rec::Json::array({queued, queuedSale("1002", "uuid-2", 900, "2026-12-16T12:30:00")});
    QCoro::waitFor(LocalStorage(StorageKeys::offLineCashSales).setData(rec::dump(legacy)));

    const std::vector<rec::Json> snapshot = QCoro::waitFor(loadOfflinePendingSnapshot(&queue, repository));
    QStringList references;
    for (const rec::Json& row : snapshot)
        references << rec::fromStd(row["transaction"]["Reference"].get<std::string>());
    references.sort();
    EXPECT_EQ(references, QStringList({"1001", "1002"}));
}

// Two shops sold offline on one till: the queue file holds both shops' sales (and an older one
// naming no shop), and each shop's history lists its own only, whatever the source.
TEST_F(OfflinePendingSalesTest, EachShopListsOnlyItsOwnQueuedSales)
{
    QTemporaryDir folder;
    const QString place = QDir(folder.path()).filePath(QStringLiteral("queue"));
    {
        // This repository and queue end with the block, so the ones created further down have to
        // read the sales back from the file.
        OfflineSalesQueueRepository repository({place, {}});
        PosOfflineCashSaleCubit queue(repository);
        signInShop("B-7");
        QCoro::waitFor(queue.addToList(queuedSale("7001", "uuid-71", 1000, "2026-12-16T10:00:00"), true));
        signInShop("B-8");
        rec::Json other = queuedSale("8001", "uuid-81", 2000, "2026-12-16T10:05:00");
        other["transaction"]["BeneficiaryId"] = "B-8";
        QCoro::waitFor(queue.addToList(other, true));
        rec::Json none = queuedSale("0001", "uuid-01", 300, "2026-12-16T10:10:00");
        none["transaction"]["BeneficiaryId"] = "";
        QCoro::waitFor(repository.add(none)); // stored with no shop, as an older version did
    }
    // The earlier scheme's list, whose sales name their shop in their request only.
    rec::Json legacyOther = queuedSale("8002", "uuid-82", 400, "2026-12-16T10:20:00");
    legacyOther["transaction"]["BeneficiaryId"] = "B-8";
    QCoro::waitFor(LocalStorage(StorageKeys::offLineCashSales)
                       .setData(rec::dump(rec::Json::array({queuedSale("7002", "uuid-72", 500, "2026-12-16T10:15:00"), legacyOther}))));

    OfflineSalesQueueRepository repository({place, {}});
    PosOfflineCashSaleCubit queue(repository);
    signInShop("B-7");
    EXPECT_EQ(referencesOf(QCoro::waitFor(loadOfflinePendingSnapshot(&queue, repository))), QStringList({"0001", "7001", "7002"}))
        << "a sale of no shop is never sent: every shop sees it";
    // The repository and the queue stay the same and only the session changes, so the choice of
    // sales has to follow the session at each load, not the one present when the queue was
    // created.
    signInShop("B-8");
    EXPECT_EQ(referencesOf(QCoro::waitFor(loadOfflinePendingSnapshot(&queue, repository))), QStringList({"0001", "8001", "8002"}));
    SignedInSession::instance().replace(std::nullopt);
    EXPECT_TRUE(QCoro::waitFor(loadOfflinePendingSnapshot(&queue, repository)).empty()) << "signed out: nobody's";
}

TEST_F(OfflinePendingSalesTest, CachedSalesAreCheckedAgainstTheBackend)
{
    signIn();
    // A check goes to the search address followed by a slash and the sale's reference, or its id
    // when it has no reference.
    const QString search = QString::fromLatin1(kSearchAddress) + QLatin1Char('/');
    // Listed by the server under another id: not added again, no check.
    const SaleHistoryModel listedElsewhere = saleOf(sale("local-1", "1001", "2026-12-16T09:00:00", 1500));
    // Confirmed by its reference: the server's detail is listed.
    const SaleHistoryModel confirmed = saleOf(sale("S-2", "1002", "2026-12-16T09:10:00", 800));
    backend->on("GET", search + "1002").reply(200, searchReply(true, "S-2", sale("S-2", "1002", "2026-12-16T09:10:00", 800, "01", 800)));
    // Not confirmed, and in no queue: no sale of the day, dropped.
    const SaleHistoryModel unconfirmed = saleOf(sale("S-3", "1003", "2026-12-16T09:20:00", 600));
    backend->on("GET", search + "1003").reply(404, "{}");
    // Not confirmed and nothing to find it by: dropped.
    SaleHistoryModel anonymous = saleOf(sale("S-4", "", "2026-12-16T09:30:00", 200));
    // Without a reference or payments only the sale id is left to search by, hence S-4 in the
    // address below.
    anonymous.beneficiaryTransactions.clear();
    backend->on("GET", search + "S-4").reply(200, searchReply(false, "", nullptr));
    // Still in the offline queue: left to the queue's own row.
    const SaleHistoryModel queued = saleOf(sale("uuid-5", "1005", "2026-12-16T09:40:00", 300));

    const std::vector<SaleHistoryModel> server = {saleOf(sale("S-1", "1001", "2026-12-16T09:00:00", 1500))};
    // The arguments are the server's list, the cached sales and the queued records. Of the six
    // sales in the first two, S-1 stays and S-2 is confirmed; local-1, S-3, S-4 and uuid-5 are
    // left out.
    const std::vector<SaleHistoryModel> merged = QCoro::waitFor(reconcileWithTodayCache(
        server, {listedElsewhere, confirmed, unconfirmed, anonymous, queued},
        {queuedSale("1005", "uuid-5", 300, "2026-12-16T09:40:00")}));

    ASSERT_EQ(merged.size(), 2u);
    EXPECT_EQ(merged[0].saleId, QStringLiteral("S-1"));
    EXPECT_EQ(merged[1].saleId, QStringLiteral("S-2"));
    EXPECT_EQ(merged[1].totalPaid.toDouble(), 800) << "the server's copy";
    QStringList searched;
    // Keeps the part after the last slash, which is the reference or id asked for. 1001 and 1005
    // must be absent: the first is already listed by the server, the second is still queued.
    for (const RecordedRequest& request : backend->requests())
        searched << request.address.section(QLatin1Char('/'), -1);
    EXPECT_EQ(searched, QStringList({"1002", "1003", "S-4"})) << "one check each, in the cache's order";
}

// A check that gets no answer tells nothing about the sale: it stays in the day's list as the
// cache had it, and is checked again at the next load.
TEST_F(OfflinePendingSalesTest, ACachedSaleWhoseCheckGetsNoAnswerStaysAsItWas)
{
    signIn();
    const QString search = QString::fromLatin1(kSearchAddress) + QLatin1Char('/');
    // Unlike the 404 in the test above, which is an answer and drops the sale, these replies leave
    // open whether the sale exists: even a 500 must not remove it.
    const struct {
        const char* name;
        std::function<void(Route&)> answer;
    } cases[] = {
        {"connection closed without an answer", [](Route& route) { route.closeWithoutAnswer(); }},
        {"unreadable reply", [](Route& route) { route.reply(200, "<html>", "text/html"); }},
        {"server error", [](Route& route) { route.reply(500, "{}"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const SaleHistoryModel cached = saleOf(sale("S-7", "1007", "2026-12-16T10:00:00", 2500));
        c.answer(backend->on("GET", search + "1007"));
        const std::vector<SaleHistoryModel> server = {saleOf(sale("S-1", "1001", "2026-12-16T09:00:00", 1500))};
        // With no queued records passed, the second sale can only come from the cache.
        const std::vector<SaleHistoryModel> merged = QCoro::waitFor(reconcileWithTodayCache(server, {cached}, {}));
        ASSERT_EQ(merged.size(), 2u);
        EXPECT_EQ(merged[1].toJson(), cached.toJson()) << "kept as the cache had it";
    }
}

// A queued sale the backend refused shows the backend's words on its row, where the row names its
// payment; one it did not refuse shows its payment alone.
TEST_F(OfflinePendingSalesTest, ARefusedQueuedSaleShowsTheBackendsWords)
{
    signInShop("B-7");
    QTemporaryDir folder;
    OfflineSalesQueueRepository repository({QDir(folder.path()).filePath(QStringLiteral("queue")), {}});
    PosOfflineCashSaleCubit queue(repository);
    QCoro::waitFor(queue.addToList(queuedSale("3001", "uuid-31", 3500, "2026-12-16T12:00:00"), true));
    QCoro::waitFor(queue.addToList(queuedSale("3002", "uuid-32", 900, "2026-12-16T12:30:00"), true));
    {
        // Opens the log on the repository's own database and ends with the block, before the
        // snapshot is read.
        OfflineSaleSendLog log(repository.databasePath());
        // The refusal is noted under the sale's id, uuid-31; uuid-32 has none, so the row of 3002
        // must not show these words.
        QCoro::waitFor(log.noteRefused(QStringLiteral("uuid-31"), QStringLiteral("Stock insuffisant pour Riz 1kg"), QStringLiteral("f")));
    }

    const std::vector<SaleHistoryModel> rows =
        buildOfflinePendingSales(QCoro::waitFor(loadOfflinePendingSnapshot(&queue, repository)), std::nullopt);
    ASSERT_EQ(rows.size(), 2u);
    for (const SaleHistoryModel& row : rows) {
        SCOPED_TRACE(row.reference.toStdString());
        // The label is made from the row alone, so the backend's words must have reached the row
        // by the time it is built.
        const QString payment = SaleListModel::paymentLabel(row);
        // Compares two truth values, so it fails both when 3001 lacks the words and when 3002 has
        // them.
        EXPECT_EQ(payment.contains(QStringLiteral("Stock insuffisant pour Riz 1kg")), row.reference == QLatin1String("3001"));
        EXPECT_TRUE(payment.startsWith(QStringLiteral("Cash")));
    }
}
