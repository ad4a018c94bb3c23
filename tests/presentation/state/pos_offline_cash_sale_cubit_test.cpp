/*
 * Drives the offline sale queue holder against a real queue repository on disk and checks what it
 * publishes, what rows remain and what is left in the earlier scheme's preference. A sale passes
 * from addToList into the published list under a negative temporary id, then takes the id of its
 * stored row; removeByQueueId takes it out again. Sales found in the preference are moved into the
 * queue by init or refreshFromStorage. The fixture ties one holder to one store and records each
 * published state, while tests that end a holder early build a second one on the same store to see
 * what survived.
 */
#include "app/presentation/state/pos_offline_cash_sale_cubit.h"

#include "app/data/local_storage.h"
#include "app/data/models/record.h"
#include "app/data/offline_sales_queue_repository.h"
#include "app/data/sqlite/sqlite_database.h"
#include "app/data/storage_keys.h"
#include "app/data/preference_store.h"
#include "support/file_faults.h"
#include "support/log_capture.h"
#include "support/task_failure.h"
#include "support/temp_store.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <qcoro/qcorotask.h>

#include <unistd.h>

namespace {

using Entries = PosOfflineCashSaleCubit::QueueEntries;

rec::Json sale(const rec::Json& transaction)
{
    return rec::Json{{"transaction", transaction}, {"payment", rec::Json::object()}, {"createdAt", "2024-03-01T10:00:00.000"}};
}

rec::Json saleWithId(const char* salesId)
{
    return sale({{"SalesId", salesId}, {"Amount", 500.0}});
}

// Names a sale by the first of the three keys it has, so SalesId wins over Label when both are
// present. Referenceticket is not looked at: a sale carrying only that key yields an empty label
// and would stand out in a comparison. An entry without "transaction" makes at() throw.
QString labelOf(const rec::Json& entry)
{
    const rec::Json& transaction = entry.at("transaction");
    for (const char* key : {"SalesId", "Reference", "Label"})
        if (transaction.contains(key))
            return rec::fromStd(transaction.at(key).get<std::string>());
    return {};
}

QStringList labels(const Entries& entries)
{
    QStringList out;
    for (const rec::Json& entry : entries)
        out << labelOf(entry);
    return out;
}

// Reads the earlier scheme's preference directly, bypassing the holder. The tests take an invalid
// QVariant to mean that no preference is there.
QVariant legacyPreference()
{
    return QCoro::waitFor(LocalStorage(StorageKeys::offLineCashSales).getData());
}

} // namespace

class PosOfflineCashSaleCubitTest : public TempStoreTest {
protected:
    void SetUp() override
    {
        TempStoreTest::SetUp();
        startOn(QStringLiteral("queue"));
    }

    // A new holder on a new queue file in the folder `name`.
    void startOn(const QString& name)
    {
        // The holder works on a reference to the store, so it has to go before the assignment
        // below destroys the old store.
        m_cubit.reset();
        m_published.clear();
        m_store = std::make_unique<OfflineSalesQueueRepository>(
            OfflineSalesQueueRepository::Locations{QDir(m_root.path()).filePath(name), {}});
        m_cubit = std::make_unique<PosOfflineCashSaleCubit>(*m_store);
        // Each signal appends a full copy of the state, so m_published keeps the history of what
        // was shown and not just the latest list. The connection is made before init is called, so
        // the publication of the start is recorded too.
        QObject::connect(m_cubit.get(), &PosOfflineCashSaleCubit::stateChanged,
                         [this] { m_published.push_back(m_cubit->state()); });
    }

    // Every insert into the queue table fails from now on; reads and deletions still work.
    void refuseInserts()
    {
        // The table has to exist before a trigger can be put on it. The trigger is part of the
        // database file's schema, so it also binds the store's own connection, although it is
        // created through a second one.
        QCoro::waitFor(m_store->init());
        SqliteDatabase db = SqliteDatabase::open(m_store->databasePath(), SqliteDatabase::Mode::ReadWrite);
        db.exec("CREATE TRIGGER refuse_inserts BEFORE INSERT ON offline_sales_queue "
                "BEGIN SELECT RAISE(ABORT, 'inserts refused'); END");
    }

    // Reads the ids through the store and not from the holder's list, so a test can tell a sale
    // that is merely shown from one that has a row.
    std::vector<qint64> storedIds()
    {
        std::vector<qint64> ids;
        for (const rec::Json& entry : QCoro::waitFor(m_store->getAll()))
            ids.push_back(entry.at("__queueId").get<qint64>());
        return ids;
    }

    // Members are destroyed in reverse order: the holder goes first, then its store, then the
    // folder with the database file. Keep this order when adding members.
    QTemporaryDir m_root;
    std::unique_ptr<OfflineSalesQueueRepository> m_store;
    std::unique_ptr<PosOfflineCashSaleCubit> m_cubit;
    std::vector<Entries> m_published;
};

TEST_F(PosOfflineCashSaleCubitTest, StartPublishesTheStoredSalesOnceAndLeavesAnAbsentPreferenceAlone)
{
    QCoro::waitFor(m_store->add(saleWithId("stored")));
    // A QCoro task starts running when it is called, so the second init begins while the first may
    // still be under way. Both must end, yet just one state may be published.
    QCoro::Task<> first = m_cubit->init();
    QCoro::Task<> second = m_cubit->init();
    QCoro::waitFor(first);
    QCoro::waitFor(second);
    ASSERT_EQ(m_published.size(), 1u);
    EXPECT_EQ(labels(m_published.front()), QStringList({"stored"}));
    EXPECT_EQ(m_published.front().front().at("__queueId"), 1);
    EXPECT_FALSE(legacyPreference().isValid());
}

TEST_F(PosOfflineCashSaleCubitTest, AHolderGoneBeforeItsStartEndsLosesNothing)
{
    // The application holder's start is not awaited: its root may close while the store opens.
    {
        OfflineSalesQueueRepository earlierRun(OfflineSalesQueueRepository::Locations{QDir(m_root.path()).filePath(QStringLiteral("queue")), {}});
        QCoro::waitFor(earlierRun.add(saleWithId("stored")));
    }
    QCoro::waitFor(LocalStorage(StorageKeys::offLineCashSales).setData(rec::dump(rec::Json::array({saleWithId("earlier")}))));
    m_cubit->init(); // not awaited, as the application holder starts
    m_cubit.reset();
    QCoro::waitFor(m_store->init());
    QCoro::waitFor(m_store->getAll());

    PosOfflineCashSaleCubit next(*m_store);
    QCoro::waitFor(next.init());
    EXPECT_EQ(labels(next.state()), QStringList({"stored", "earlier"}));
}

// The sale flow does not wait for the queue: the holder may go while its store still works.
TEST_F(PosOfflineCashSaleCubitTest, AHolderGoneWhileItStoresOrRemovesASaleLosesNothing)
{
    QCoro::waitFor(m_cubit->init());
    // Awaited so that this sale surely has row 1 of the new queue, which is the id removed two
    // lines below.
    QCoro::waitFor(m_cubit->addToList(saleWithId("sent"), true));
    m_cubit->addToList(saleWithId("queued"), false); // stored on the side, as a sale is kept
    m_cubit->removeByQueueId(rec::Json(1));          // not awaited, as after an upload
    m_cubit.reset();
    QCoro::waitFor(m_store->getAll()); // the store's work ends after the holder

    PosOfflineCashSaleCubit next(*m_store);
    QCoro::waitFor(next.init());
    EXPECT_EQ(labels(next.state()), QStringList({"queued"}));
}

TEST_F(PosOfflineCashSaleCubitTest, RefreshTakesInEarlierSchemeSalesWithoutDuplicates)
{
    struct Case {
        const char* name;
        std::vector<rec::Json> stored;
        QString preference;
        QStringList expected; // labels of the state, in order
        size_t rowsAfter;
    };
    const QString twoWithSameSalesId =
        QStringLiteral(R"([{"transaction":{"SalesId":"dup","Label":"first"}},{"transaction":{"SalesId":"dup","Label":"second"}}])");
    // In the second case the stored "00001234" and the incoming " 00001234 " count as the same
    // sale despite the spaces, so one row remains. A sale with none of the identifying keys cannot
    // be matched, so the fourth case ends with two equal rows. In the last one the array element
    // is itself JSON text, and its -5 gives way to a positive row id.
    const std::vector<Case> cases = {
        {"two sales with one SalesId: the first is stored", {}, twoWithSameSalesId, {"dup"}, 1},
        {"a Reference already stored is dropped",
         {sale({{"Reference", "00001234"}})},
         QStringLiteral(R"([{"transaction":{"Reference":" 00001234 "}}])"),
         {"00001234"},
         1},
        {"Referenceticket stands in for a missing Reference",
         {sale({{"Reference", "00005678"}})},
         QStringLiteral(R"([{"transaction":{"Referenceticket":"00005678"}}])"),
         {"00005678"},
         1},
        {"a sale without any key is always stored",
         {sale({{"Label", "nokey"}})},
         QStringLiteral(R"([{"transaction":{"Label":"nokey"}}])"),
         {"nokey", "nokey"},
         2},
        {"texts holding sales are taken, a stale queue id is dropped",
         {},
         QStringLiteral(R"(["{\"transaction\":{\"SalesId\":\"t1\"},\"__queueId\":-5}"])"),
         {"t1"},
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own queue folder, so row counts start from zero. The preference is
        // not reset here; each case checks at its end that it is gone.
        startOn(QString::fromLatin1(c.name).replace(QLatin1Char(' '), QLatin1Char('_')));
        for (const rec::Json& entry : c.stored)
            QCoro::waitFor(m_store->add(entry));
        QCoro::waitFor(m_cubit->init());
        // Set after init, so that the move is done by the refresh and not by the start.
        QCoro::waitFor(LocalStorage(StorageKeys::offLineCashSales).setData(c.preference));
        QCoro::waitFor(m_cubit->refreshFromStorage());

        EXPECT_EQ(labels(m_cubit->state()), c.expected);
        EXPECT_EQ(storedIds().size(), c.rowsAfter);
        for (const rec::Json& entry : m_cubit->state())
            EXPECT_GT(entry.at("__queueId").get<qint64>(), 0);
        EXPECT_FALSE(legacyPreference().isValid());
    }
}

TEST_F(PosOfflineCashSaleCubitTest, AnEarlierSchemeSaleThatCannotBeStoredStaysInThePreferenceAndTheList)
{
    QCoro::waitFor(m_cubit->init());
    refuseInserts();
    const QString preference = QStringLiteral(R"([{"transaction":{"SalesId":"kept"}}])");
    QCoro::waitFor(LocalStorage(StorageKeys::offLineCashSales).setData(preference));
    LogCapture log;
    QCoro::waitFor(m_cubit->refreshFromStorage());

    ASSERT_EQ(labels(m_cubit->state()), QStringList({"kept"}));
    // Without a row there is no id to give: the sale is shown without "__queueId", unlike one from
    // addToList, which carries a negative id.
    EXPECT_FALSE(m_cubit->state().front().contains("__queueId"));
    EXPECT_EQ(rec::parse(legacyPreference().toString()), rec::parse(preference));
    EXPECT_TRUE(log.contains(QStringLiteral("offline hydrate add failed: "))) << log.all().toStdString();
}

// The preference cannot be removed after the move (its file is read-only): each earlier sale is
// still queued once, across the start, repeated refreshes and the uploads in between.
TEST_F(PosOfflineCashSaleCubitTest, EarlierSalesThatCannotLeaveThePreferenceAreQueuedOnce)
{
    // Root ignores file permission bits, so a read-only file would not stop it. The body therefore
    // runs in a child process under an ordinary user, and the name passed must match the suite and
    // test names below.
    ASSERT_EQ(runTestAsOrdinaryUser(
                  QStringLiteral("PosOfflineCashSaleCubitChild.EarlierSalesThatCannotLeaveThePreferenceAreQueuedOnce"),
                  m_root.path()),
              0);
}

TEST(PosOfflineCashSaleCubitChild, EarlierSalesThatCannotLeaveThePreferenceAreQueuedOnce)
{
    const QString root = ordinaryUserChildFolder();
    if (root.isEmpty())
        GTEST_SKIP() << "runs only as the child process of EarlierSalesThatCannotLeaveThePreferenceAreQueuedOnce";
    ASSERT_NE(::geteuid(), 0u);
    PreferenceStore::openAt(QDir(root).filePath(QStringLiteral("preferences")));
    QCoro::waitFor(LocalStorage(StorageKeys::offLineCashSales)
                       .setData(QStringLiteral(R"([{"transaction":{"SalesId":"s1"}},{"transaction":{"Label":"no key"}}])")));
    const QString preferenceFile = PreferenceStore::instance().filePath();
    // Made read-only only after the two sales are written, so the move can read them but cannot
    // remove them.
    ASSERT_TRUE(QFile::setPermissions(preferenceFile, QFileDevice::ReadOwner));

    OfflineSalesQueueRepository store(OfflineSalesQueueRepository::Locations{QDir(root).filePath(QStringLiteral("queue")), {}});
    PosOfflineCashSaleCubit cubit(store);
    LogCapture log;
    QCoro::waitFor(cubit.init());
    EXPECT_EQ(labels(cubit.state()), QStringList({"s1", "no key"}));
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        // Loops over a copy, because each removal changes the holder's state and would invalidate
        // the iteration.
        for (const rec::Json& entry : Entries(cubit.state())) // every queued sale is uploaded
            QCoro::waitFor(cubit.removeByQueueId(entry.at("__queueId")));
        // The preference still holds both sales, while their rows are gone. The refresh must
        // remember that they were already moved, including the one without a key, which cannot be
        // recognised by its SalesId.
        QCoro::waitFor(cubit.refreshFromStorage());
        EXPECT_TRUE(cubit.state().empty()) << labels(cubit.state()).join(u',').toStdString();
    }
    // The two sales took rows 1 and 2, so the next gets 3. This relies on ids of deleted rows not
    // being given out again.
    EXPECT_EQ(QCoro::waitFor(store.add(saleWithId("next"))), 3) << "two rows were ever queued";
    EXPECT_TRUE(legacyPreference().isValid()) << "the read-only file kept the preference";
    EXPECT_TRUE(log.contains(QStringLiteral("ERROR REMOVE DATA FROM STORAGE: "))) << log.all().toStdString();
}

TEST_F(PosOfflineCashSaleCubitTest, AddShowsTheSaleAtOnceThenUnderItsRowIdAtTheSamePlace)
{
    QCoro::waitFor(m_store->add(saleWithId("earlier")));
    QCoro::waitFor(m_cubit->init());
    m_published.clear();
    rec::Json payload = saleWithId("new");
    // An id brought in by the caller must not survive: the sale is shown first under a negative id
    // and then under row 2, never under 99.
    payload["__queueId"] = 99;
    QCoro::waitFor(m_cubit->addToList(payload, true));

    ASSERT_EQ(m_published.size(), 2u);
    EXPECT_EQ(labels(m_published[0]), QStringList({"earlier", "new"}));
    EXPECT_LT(m_published[0][1].at("__queueId").get<qint64>(), 0);
    EXPECT_EQ(labels(m_published[1]), QStringList({"earlier", "new"}));
    EXPECT_EQ(m_published[1][1].at("__queueId"), 2);
    EXPECT_EQ(storedIds(), (std::vector<qint64>{1, 2}));
}

TEST_F(PosOfflineCashSaleCubitTest, SalesAddedInTheSameSecondKeepTheirOwnRows)
{
    QCoro::waitFor(m_cubit->init());
    m_published.clear();
    QCoro::Task<> first = m_cubit->addToList(saleWithId("a"), true);
    QCoro::Task<> second = m_cubit->addToList(saleWithId("b"), true);
    ASSERT_GE(m_published.size(), 2u);
    // This reference points into m_published and is used up before the waits below, since a
    // further publication may reallocate the vector.
    const Entries& bothShown = m_published[1];
    ASSERT_EQ(bothShown.size(), 2u);
    EXPECT_NE(bothShown[0].at("__queueId"), bothShown[1].at("__queueId"));
    QCoro::waitFor(first);
    QCoro::waitFor(second);

    // Matches sales to rows by label, so the test does not depend on which of the two insertions
    // ran first.
    std::map<QString, qint64> rowOfSale;
    for (const rec::Json& entry : QCoro::waitFor(m_store->getAll()))
        rowOfSale[labelOf(entry)] = entry.at("__queueId").get<qint64>();
    ASSERT_EQ(m_cubit->state().size(), 2u);
    for (const rec::Json& entry : m_cubit->state())
        EXPECT_EQ(entry.at("__queueId").get<qint64>(), rowOfSale.at(labelOf(entry))) << labelOf(entry).toStdString();
}

TEST_F(PosOfflineCashSaleCubitTest, AFailedInsertionIsReportedOrLoggedAsAsked)
{
    QCoro::waitFor(m_cubit->init());
    refuseInserts();

    // With true the caller waits for the row, so the failure reaches it through the task and the
    // sale is withdrawn. With false, below, the task ends normally, the failure is only logged and
    // the sale stays listed under its negative id.
    EXPECT_TRUE(failureOf(m_cubit->addToList(saleWithId("waited"), true)));
    EXPECT_TRUE(m_cubit->state().empty()) << "the sale leaves the list again";

    LogCapture log;
    QCoro::waitFor(m_cubit->addToList(saleWithId("unwaited"), false));
    QCoro::waitFor(m_store->getAll()); // the insertion has been tried once this returns
    ASSERT_EQ(labels(m_cubit->state()), QStringList({"unwaited"}));
    EXPECT_LT(m_cubit->state().front().at("__queueId").get<qint64>(), 0);
    EXPECT_TRUE(log.contains(QStringLiteral("could not be stored"))) << log.all().toStdString();

    // The refresh rebuilds the list from the stored rows, and a sale that never got one drops out.
    QCoro::waitFor(m_cubit->refreshFromStorage());
    EXPECT_TRUE(m_cubit->state().empty());
}

TEST_F(PosOfflineCashSaleCubitTest, RemoveDeletesIntegerIdsAndTakesAnyIdOutOfTheList)
{
    QCoro::waitFor(m_store->add(saleWithId("one")));
    QCoro::waitFor(m_store->add(saleWithId("two")));
    QCoro::waitFor(m_cubit->init());
    QCoro::waitFor(m_cubit->removeByQueueId(1));
    EXPECT_EQ(labels(m_cubit->state()), QStringList({"two"}));
    EXPECT_EQ(storedIds(), (std::vector<qint64>{2}));

    QCoro::waitFor(m_cubit->removeByQueueId("2"));
    EXPECT_EQ(labels(m_cubit->state()), QStringList({"two"})) << "a text id matches no integer id";
    EXPECT_EQ(storedIds(), (std::vector<qint64>{2}));

    // With insertions refused the next sale keeps its temporary id, which gives the removal below
    // a negative id to work on. It must leave the list without touching row 2.
    refuseInserts();
    QCoro::waitFor(m_cubit->addToList(saleWithId("pending"), false));
    const rec::Json temporaryId = m_cubit->state().back().at("__queueId");
    QCoro::waitFor(m_cubit->removeByQueueId(temporaryId));
    EXPECT_EQ(labels(m_cubit->state()), QStringList({"two"}));
    EXPECT_EQ(storedIds(), (std::vector<qint64>{2}));
}
