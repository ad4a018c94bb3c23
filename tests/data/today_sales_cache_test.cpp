// Today's confirmed sales as the selling screen keeps them: the backend's record aligned with the
// queued row, the record made from the row when the backend gives none, one entry per sale, and
// nothing of another day.
#include "app/data/today_sales_cache.h"

#include "app/data/local_cache_store.h"
#include "app/data/local_storage.h"
#include "app/data/sale_identities.h"
#include "app/data/storage_keys.h"
#include "app/data/today_sales_cache_store.h"

#include "support/backend_fixture.h"
#include "support/file_faults.h"

#include <QFileInfo>
#include <QSet>

#include <qcoro/qcorotask.h>

#include <gtest/gtest.h>

using rec::Json;

namespace {

const QString kApi = QStringLiteral("https://tg.merchant-backend.test/api/");

// Local time, moved back by whole days at the same clock time, so now(1) falls on yesterday's date
// at whatever hour the test runs.
QString now(qint64 daysAgo = 0)
{
    return QDateTime::currentDateTime().addDays(-daysAgo).toString(Qt::ISODateWithMs);
}

// Builds a queued sale with one product line of quantity 3 whose price is a third of the amount:
// 7500 gives 3 at 2500. Reference and Referenceticket share one value, and SalesId is a separate
// argument, so a test can tell which one a cached record took.
Json row(const QString& salesId, const QString& reference, double amount, const QString& createdAt = now())
{
    Json transaction = Json::object();
    transaction["Amount"] = amount;
    transaction["Reference"] = rec::toStd(reference);
    transaction["Referenceticket"] = rec::toStd(reference);
    transaction["SalesId"] = rec::toStd(salesId);
    transaction["Method"] = "Cash";
    transaction["SalesProducts"] = Json::array({Json{{"Productid", "P-1"}, {"Name", "Riz"}, {"Quantity", 3},
                                                     {"ProductAmount", amount / 3}}});
    return Json{{"transaction", transaction}, {"payment", Json::object()}, {"createdAt", rec::toStd(createdAt)}};
}

// One total feeds the sale, the paid sum and its single payment, so the sale counts as paid in
// full. The reference is the fixed SRV-REF, unlike any the rows use, so it shows when it was not
// replaced by the row's.
SaleHistoryModel backendSale(const QString& saleId, double total, const QString& date = now())
{
    SaleHistoryModel sale;
    sale.saleId = saleId;
    sale.reference = QStringLiteral("SRV-REF");
    sale.date = date;
    sale.totalAmount = total;
    sale.totalPaid = total;
    TransactionModel payment;
    payment.beneficiaryTransactionId = QStringLiteral("BT-1");
    payment.amount = total;
    sale.beneficiaryTransactions = {payment};
    return sale;
}

class TodaySalesCacheTest : public BackendTest {
protected:
    void SetUp() override
    {
        BackendTest::SetUp();
        signIn();
    }

    std::vector<SaleHistoryModel> today() { return QCoro::waitFor(TodaySalesCache::readToday()); }

    // Leaving out offlineRow or serverDate passes an empty optional, not an empty object or text.
    // The wait means the write has ended when cache() returns, so a test may read the store at
    // once.
    void cache(std::optional<SaleHistoryModel> sale, const QString& saleId, std::optional<Json> offlineRow = {},
               std::optional<QString> serverDate = {})
    {
        QCoro::waitFor(cacheWriter._cacheSyncedSaleForToday(std::move(sale), saleId, std::move(offlineRow),
                                                            std::move(serverDate)));
    }

    static QString yesterday() { return QDate::currentDate().addDays(-1).toString("yyyy-MM-dd"); }

    // A list of yesterday's sales, written yesterday.
    void storeYesterdaysList()
    {
        const Json yesterdays = Json::array({backendSale("S-OLD", 900, now(1)).toMap()});
        ASSERT_TRUE(QCoro::waitFor(LocalCacheStore::instance().write(StorageKeys::todaySalesCacheV1, rec::dump(yesterdays))));
        ASSERT_TRUE(QCoro::waitFor(LocalCacheStore::instance().write(StorageKeys::todaySalesCacheDateV1, yesterday())));
    }

    TodaySalesCache cacheWriter;
};

} // namespace

TEST_F(TodaySalesCacheTest, ASaleTheBackendCannotGiveIsKeptFromItsQueuedRow)
{
    // With no record passed in, the sale is asked for by its id, and the 404 leaves the queued row
    // as the only source. From S-1 the payment gets the id offline_S-1, and the sale is marked
    // paid with nothing remaining.
    backend->on("GET", kApi + "TransactionsDays/GetSaleTransaction/S-1").reply(404);
    cache(std::nullopt, "S-1", row("S-1", "48151623", 7500));

    ASSERT_EQ(today().size(), 1u);
    const SaleHistoryModel kept = today()[0];
    EXPECT_EQ(kept.saleId, "S-1");
    EXPECT_EQ(kept.reference, "48151623");
    EXPECT_EQ(kept.status, "Validee");
    EXPECT_EQ(kept.statusCode, "01");
    EXPECT_TRUE(kept.isFullyPaid);
    EXPECT_EQ(kept.remainingAmount, rec::Number(0));
    EXPECT_EQ(kept.totalAmount, rec::Number(7500.0));
    ASSERT_EQ(kept.beneficiaryTransactions.size(), 1u);
    EXPECT_EQ(kept.beneficiaryTransactions[0].beneficiaryTransactionId, "offline_S-1");
    EXPECT_EQ(kept.beneficiaryTransactions[0].transactionstatus, "CONFIRMED");
    EXPECT_EQ(kept.beneficiaryTransactions[0].method, "Cash");
    ASSERT_EQ(kept.salesProducts.size(), 1u);
    EXPECT_EQ(kept.salesProducts[0].productName, "Riz");
    EXPECT_EQ(backend->lastRequest().address, kApi + "TransactionsDays/GetSaleTransaction/S-1");
}

TEST_F(TodaySalesCacheTest, TheBackendsRecordCarriesTheRowsReferences)
{
    // The record's own id SRV-1 stays although the row says S-1, while the row's reference moves
    // over and replaces SRV-REF on the sale and also lands on its payment.
    cache(backendSale("SRV-1", 7500), "SRV-1", row("S-1", "48151623", 7500));

    ASSERT_EQ(today().size(), 1u);
    const SaleHistoryModel kept = today()[0];
    EXPECT_EQ(kept.saleId, "SRV-1");
    EXPECT_EQ(kept.reference, "48151623");
    EXPECT_EQ(kept.referenceTicket, "48151623");
    EXPECT_EQ(kept.statusCode, "01");
    ASSERT_EQ(kept.beneficiaryTransactions.size(), 1u);
    EXPECT_EQ(kept.beneficiaryTransactions[0].reference, QStringLiteral("48151623"));
    EXPECT_EQ(kept.beneficiaryTransactions[0].referenceticket, QStringLiteral("48151623"));
}

TEST_F(TodaySalesCacheTest, OnlyUsableSalesOfTodayAreWritten)
{
    SaleHistoryModel empty = backendSale("S-0", 0);
    empty.beneficiaryTransactions.clear();
    empty.totalPaid = 0;
    // S-2 is dated today but comes with a server date of yesterday, which must win.
    const struct {
        const char* name;
        std::optional<SaleHistoryModel> sale;
        std::optional<QString> serverDate;
    } cases[] = {
        {"yesterday's sale", backendSale("S-1", 7500, now(1)), std::nullopt},
        {"a server date of yesterday", backendSale("S-2", 7500), now(1)},
        {"nothing to show", empty, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        cache(c.sale, c.sale->saleId, std::nullopt, c.serverDate);
        // The stored entry itself is checked, because today() would also be empty if an empty list
        // had been written.
        EXPECT_FALSE(QCoro::waitFor(LocalCacheStore::instance().read(StorageKeys::todaySalesCacheV1)).isValid());
    }
}

TEST_F(TodaySalesCacheTest, ASecondWriteReplacesTheSameSaleInPlace)
{
    // Writes S-1 at 1000, S-2 at 2000, then S-1 at 1500. The result must be S-1 at 1500 followed
    // by S-2, so the update keeps its index and does not move to the end.
    cache(backendSale("S-1", 1000), "S-1");
    cache(backendSale("S-2", 2000), "S-2");
    cache(backendSale("S-1", 1500), "S-1");

    const std::vector<SaleHistoryModel> kept = today();
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(kept[0].saleId, "S-1");
    EXPECT_EQ(kept[0].totalAmount, rec::Number(1500));
    EXPECT_EQ(kept[1].saleId, "S-2");
    EXPECT_EQ(QCoro::waitFor(LocalCacheStore::instance().read(StorageKeys::todaySalesCacheDateV1)).toString(),
              QDate::currentDate().toString("yyyy-MM-dd"));
}

TEST_F(TodaySalesCacheTest, TheFirstWriteOfANewDayStartsAFreshList)
{
    storeYesterdaysList();

    cache(backendSale("S-1", 1000), "S-1");

    // Reads the raw entry, since S-OLD left in it would be counted as today's once the date entry
    // has moved on.
    const Json stored = rec::parse(QCoro::waitFor(LocalCacheStore::instance().read(StorageKeys::todaySalesCacheV1)).toString());
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0]["saleId"], "S-1");
}

TEST_F(TodaySalesCacheTest, AListThatCannotReachTheDiskLeavesTheDayAsItWas)
{
    storeYesterdaysList();
    SaleHistoryModel large = backendSale("S-1", 1000);
    large.beneficiaryTransactions.assign(40, large.beneficiaryTransactions[0]);
    {
        // Room for the file as it is, not for the new list.
        FileSizeLimit full(rlim_t(QFileInfo(storeFile()).size() + 256));
        // The new list does not fit in the 256 spare bytes, so its write fails. The date must then
        // stay on yesterday: moved to today beside the old list, it would present S-OLD as a sale
        // of today.
        cache(large, "S-1");
    }

    EXPECT_EQ(QCoro::waitFor(LocalCacheStore::instance().read(StorageKeys::todaySalesCacheDateV1)).toString(), yesterday());
    EXPECT_TRUE(today().empty()) << "yesterday's sales would count as today's";
}

// The day's copy keeps where each sale is and what it is known by, so that a later open reads only
// the sales its report lacks; keys that do not describe the copy are none (the copy is read whole).
TEST_F(TodaySalesCacheTest, TheDaysCopyTellsWhereEachSaleIsAndWhatItIsKnownBy)
{
    std::vector<SaleHistoryModel> sales = {backendSale("S-1", 1500), backendSale("S-2", 2000), backendSale("S-3", 700)};
    sales[1].reference = QStringLiteral("REF-2");
    QCoro::waitFor(TodaySalesCacheStore::saveToday(sales));
    const std::optional<TodaySalesCacheStore::CachedKeys> keys = QCoro::waitFor(TodaySalesCacheStore::loadTodayKeys());
    ASSERT_TRUE(keys);
    ASSERT_EQ(keys->keys.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        const TodaySalesCacheStore::CachedKeys::Key& key = keys->keys[i];
        // Each key's offset and length must cut exactly one sale out of the stored copy, in the
        // order the sales were saved.
        const std::optional<SaleHistoryModel> read = QCoro::waitFor(TodaySalesCacheStore::loadTodaySale(key.offset, key.length));
        ASSERT_TRUE(read) << i;
        EXPECT_EQ(read->saleId, sales[i].saleId);
        for (const QString& identity : identitiesFromSale(*read))
            EXPECT_TRUE(keys->knownBy(key, QSet<size_t>{qHash(identity)})) << identity.toStdString();
        // Neither hash may match: an id that no sale has, and the bare id of the next sale, with
        // the index wrapping from 2 to 0.
        const QSet<size_t> others{qHash(QStringLiteral("id:S-9")), qHash(sales[(i + 1) % 3].saleId)};
        EXPECT_FALSE(keys->knownBy(key, others)) << i;
    }

    const std::string copy = QCoro::waitFor(LocalCacheStore::instance().read(StorageKeys::todaySalesCacheV2)).toString().toStdString();
    // Each text replaces only the keys and leaves the copy in place. They cover an entry of two
    // parts, text that is no list, a length given as text, a range that does not match the copy
    // and a list that is never closed. The last range would fit: in a copy of 100 bytes, offset 1
    // and length 98 cover all between the outer brackets, so its form alone must get it refused.
    for (const QString& unlike : {QStringLiteral("[[1,5]]"), QStringLiteral("not a list"), QStringLiteral("[[1,\"5\"]]"),
                                  QStringLiteral("[[1,5,7]]"),
                                  QStringLiteral("[[1,%1,\"id\"] x").arg(copy.size() - 2)}) {
        ASSERT_TRUE(QCoro::waitFor(LocalCacheStore::instance().write(StorageKeys::todaySalesCacheKeysV2, unlike)));
        EXPECT_FALSE(QCoro::waitFor(TodaySalesCacheStore::loadTodayKeys())) << unlike.toStdString();
    }
}
