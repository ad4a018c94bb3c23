/*
 * Runs the offline sales queue against real SQLite files below a temporary folder and checks what
 * is stored, listed, moved and refused. Most tests build a repository with openStore(), drive its
 * coroutine calls through QCoro::waitFor and compare what getAll() returns; a few look at the rows
 * through a second connection. Building another repository on the same folder plays the part of a
 * program restart. The earlier queue lives in one preference key that outlasts a repository, so
 * tests set it before the first call that opens the store. Two tests outside the fixture do their
 * work in a child process, because one needs an ordinary user and the other has to be killed.
 */
#include "app/data/offline_sales_queue_repository.h"

#include "app/data/legacy_offline_sales.h"
#include "app/data/local_storage.h"
#include "app/data/models/record.h"
#include "app/data/preference_store.h"
#include "app/data/sqlite/sqlite_database.h"
#include "app/data/sqlite/sqlite_statement.h"
#include "app/data/storage_keys.h"
#include "support/file_faults.h"
#include "support/log_capture.h"
#include "support/task_failure.h"
#include "support/temp_store.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <qcoro/qcorotask.h>

#include <csignal>
#include <cstdio>
#include <unistd.h>

namespace {

// Carries the queue folder from the parent test to the child it starts. The child also takes an
// empty value as the sign that it was not started by that parent, and skips itself.
constexpr const char* kChildFolderVariable = "MERCHANT_QUEUE_CHILD_FOLDER";

// The amount is a double, so the default is dumped as 1200.0 and not 1200. The first test compares
// that text exactly, which also depends on the keys keeping the order they are written in here.
rec::Json sale(const char* salesId, double amount = 1200.0)
{
    return rec::Json{{"transaction", {{"SalesId", salesId}, {"Amount", amount}, {"IsOffline", true}}},
                     {"payment", rec::Json::object()},
                     {"createdAt", "2024-03-01T14:05:09.123"}};
}

// at() throws when an entry has no __queueId, so a listing that lost its ids fails the test
// instead of giving a shorter list.
std::vector<qint64> queueIds(const std::vector<rec::Json>& entries)
{
    std::vector<qint64> ids;
    for (const rec::Json& entry : entries)
        ids.push_back(entry.at("__queueId").get<qint64>());
    return ids;
}

// Usable only on entries that have a transaction with a SalesId; at() throws for others, such as
// the sale without a key used further down.
QString salesIdOf(const rec::Json& entry)
{
    return rec::fromStd(entry.at("transaction").at("SalesId").get<std::string>());
}

// An invalid QVariant is how the tests recognise that the preference has been removed, so callers
// look at isValid() and not at the text.
QVariant legacyPreference()
{
    return QCoro::waitFor(LocalStorage(StorageKeys::offLineCashSales).getData());
}

// Stores the text as given, without parsing it, so that a test can leave broken JSON behind for
// the opening to find.
void setLegacyPreference(const QString& text)
{
    QCoro::waitFor(LocalStorage(StorageKeys::offLineCashSales).setData(text));
}

// Rows as SQLite holds them, read beside the store with a connection of its own.
struct RawRow {
    qint64 id;
    QByteArray payload;
    QByteArray createdAt;
};

// The connection is read-only, so looking at the rows cannot change the queue under test, and it
// may run while a repository still has the file open. Unlike getAll(), it also returns rows that
// are not valid sales, which is how a test proves that a skipped row was kept.
std::vector<RawRow> rawRows(const QString& path)
{
    SqliteDatabase db = SqliteDatabase::open(path, SqliteDatabase::Mode::ReadOnly);
    SqliteStatement select = db.prepare("SELECT id, payload, created_at FROM offline_sales_queue ORDER BY id");
    std::vector<RawRow> rows;
    while (select.step())
        rows.push_back({select.columnInt(0), select.columnText(1), select.columnText(2)});
    return rows;
}

} // namespace

class OfflineSalesQueueRepositoryTest : public TempStoreTest {
protected:
    // Only builds the path and creates nothing. Several tests depend on the folder being absent
    // until the repository opens.
    QString folder(const QString& name) const { return QDir(m_root.path()).filePath(name); }

    // Construction does not open the database yet; init() or the first other call does. In "store
    // = openStore()" the new repository is built before the old one is destroyed, so for a moment
    // both exist for the same folder.
    std::unique_ptr<OfflineSalesQueueRepository> openStore(const QString& name = QStringLiteral("target"),
                                                            const QStringList& olderCopies = {})
    {
        return std::make_unique<OfflineSalesQueueRepository>(
            OfflineSalesQueueRepository::Locations{folder(name), olderCopies});
    }

    // A queue file with the given sales, left where an earlier version would have left it.
    QString olderCopyWith(const QString& name, const std::vector<rec::Json>& sales)
    {
        auto older = openStore(name);
        for (const rec::Json& entry : sales)
            QCoro::waitFor(older->add(entry));
        // The path has to be read before reset(), which destroys the repository so that the copy
        // is left without an owner, as after a program exit.
        const QString path = older->databasePath();
        older.reset();
        return path;
    }

    // The repositories are locals of the test bodies, so they are destroyed before this member
    // deletes the folder with their files.
    QTemporaryDir m_root;
};

TEST_F(OfflineSalesQueueRepositoryTest, AddsListsInOrderRemovesAndIdsOnlyGrowAcrossRestarts)
{
    auto store = openStore();
    // A sale that already carries an id, here 77, must still get the next row id, 3, and be listed
    // under it.
    rec::Json withStaleId = sale("c");
    withStaleId["__queueId"] = 77;
    EXPECT_EQ(QCoro::waitFor(store->add(sale("a"))), 1);
    EXPECT_EQ(QCoro::waitFor(store->add(sale("b", 1500.5))), 2);
    EXPECT_EQ(QCoro::waitFor(store->add(withStaleId)), 3);

    std::vector<rec::Json> entries = QCoro::waitFor(store->getAll());
    EXPECT_EQ(queueIds(entries), (std::vector<qint64>{1, 2, 3}));
    // A listed entry is the payload as added plus __queueId; comparing whole objects would show
    // any other key added or lost on the way.
    rec::Json expected = sale("b", 1500.5);
    expected["__queueId"] = 2;
    EXPECT_EQ(entries[1], expected);
    EXPECT_EQ(rec::dump(entries[0].at("transaction")), QStringLiteral(R"({"SalesId":"a","Amount":1200.0,"IsOffline":true})"));
    EXPECT_EQ(entries[2].at("__queueId"), 3) << "the row id replaces a stale id inside the payload";

    // Row 2 leaves a gap that is not filled. Removing 999, which does not exist, must finish
    // without an error.
    QCoro::waitFor(store->removeById(2));
    QCoro::waitFor(store->removeById(999));
    // Ids 1 to 3 were given and 2 removed, so the next is 4. After the restart the highest row, 4,
    // is removed as well, and the next must be 5. An id taken from the largest row present would
    // be 4 again, and a late removal meant for the old sale would then hit the new one.
    EXPECT_EQ(QCoro::waitFor(store->add(sale("d"))), 4);
    store = openStore();
    QCoro::waitFor(store->removeById(4));
    EXPECT_EQ(QCoro::waitFor(store->add(sale("e"))), 5) << "a removed id is never given again";
    EXPECT_EQ(queueIds(QCoro::waitFor(store->getAll())), (std::vector<qint64>{1, 3, 5}));

    // The time has three or six decimals and no zone: the closing anchor refuses a trailing Z or
    // an offset.
    const QRegularExpression localTime(QStringLiteral(R"(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.(\d{3}|\d{6})$)"));
    for (const RawRow& row : rawRows(store->databasePath()))
        EXPECT_TRUE(localTime.match(QString::fromUtf8(row.createdAt)).hasMatch()) << row.createdAt.toStdString();
}

TEST_F(OfflineSalesQueueRepositoryTest, RefusesAPayloadThatIsNotAnObject)
{
    // The failure text is compared in full, and the empty listing afterwards shows that the
    // refused array left no row behind.
    auto store = openStore();
    EXPECT_EQ(failureOf(store->add(rec::Json::array({1, 2}))), "a queued sale must be a JSON object");
    EXPECT_TRUE(QCoro::waitFor(store->getAll()).empty());
}

TEST_F(OfflineSalesQueueRepositoryTest, MovesTheEarlierQueueOnceAtOpening)
{
    // The preference is removed when it holds an array, even one without a single sale, and stays
    // when the text as a whole cannot be taken as an array. Nothing is moved in that second group.
    struct Case {
        const char* name;
        QString stored;
        QStringList movedSalesIds;
        bool preferenceStays;
    };
    const QString object = QStringLiteral(R"({"transaction":{"SalesId":"obj"}})");
    // The outer quotes belong to the value: this is a JSON string whose content is itself the text
    // of a JSON object, so it has to be parsed twice.
    const QString textHoldingObject = QStringLiteral(R"("{\"transaction\":{\"SalesId\":\"txt\"}}")");
    // In the first case the array has four elements: the object gives "obj", the text gives "txt",
    // and the unreadable text and the number 42 are dropped. Two rows are queued and the
    // preference goes.
    const std::vector<Case> cases = {
        {"objects and texts holding objects are moved, the rest dropped",
         QStringLiteral("[%1, %2, \"not json {\", 42]").arg(object, textHoldingObject),
         {QStringLiteral("obj"), QStringLiteral("txt")}, false},
        {"an array without sales is emptied", QStringLiteral("[1, \"x\"]"), {}, false},
        {"an object instead of an array stays", object, {}, true},
        {"text that is not JSON stays", QStringLiteral("[{\"broken\""), {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a folder of its own, so its queue starts empty and rows of the case
        // before cannot be counted.
        const QString name = QString::fromLatin1(c.name).replace(QLatin1Char(' '), QLatin1Char('_'));
        setLegacyPreference(c.stored);
        auto store = openStore(name);
        QStringList moved;
        // getAll() is the first call on this repository, so it is what triggers the opening and
        // the move. The preference can be judged only after it.
        for (const rec::Json& entry : QCoro::waitFor(store->getAll()))
            moved << salesIdOf(entry);
        EXPECT_EQ(moved, c.movedSalesIds);
        EXPECT_EQ(legacyPreference().isValid(), c.preferenceStays);

        store = openStore(name);
        EXPECT_EQ(QCoro::waitFor(store->getAll()).size(), size_t(c.movedSalesIds.size())) << "a second start moves nothing";
        // The last two cases leave the preference in place on purpose, so it is cleared here to
        // keep it from reaching what runs next.
        QCoro::waitFor(LocalStorage(StorageKeys::offLineCashSales).removeData());
    }
}

TEST_F(OfflineSalesQueueRepositoryTest, AStopBetweenTheMoveAndTheRemovalDoesNotQueueTwice)
{
    const QString legacy = QStringLiteral(R"([{"transaction":{"SalesId":"s1"}},{"transaction":{"SalesId":"s2"}}])");
    setLegacyPreference(legacy);
    // The temporary repository lives until the end of this statement, so the opening is complete,
    // with both sales moved and the preference removed, before the text is put back.
    QCoro::waitFor(openStore()->init());
    // As if the program had stopped after the rows were committed but before the preference went.
    setLegacyPreference(legacy);
    auto store = openStore();
    QStringList queued;
    for (const rec::Json& entry : QCoro::waitFor(store->getAll()))
        queued << salesIdOf(entry);
    // The second opening finds the same two sales in the preference and in its own records. It
    // must list two entries and not four, and still remove the preference.
    EXPECT_EQ(queued, QStringList({"s1", "s2"}));
    EXPECT_FALSE(legacyPreference().isValid());
}

TEST_F(OfflineSalesQueueRepositoryTest, ARowThatIsNotASaleIsSkippedLoggedByIdAndKept)
{
    auto store = openStore();
    QCoro::waitFor(store->add(sale("before")));
    const QByteArray badPayloads[] = {
        "{\"secret-card\": 4242",                            // row 2: cut JSON
        "[\"an array\"]",                                      // row 3: not an object
        "{\"secret-card\": 1e400}",                            // row 4: a number out of range
        QByteArray(100000, '[') + QByteArray(100000, ']'),     // row 5: nested too deep
        "null",                                                // row 6
    };
    {
        // The block closes this second connection before the repository writes again. Going round
        // add() is needed because add() refuses payloads that are not objects.
        SqliteDatabase db = SqliteDatabase::open(store->databasePath(), SqliteDatabase::Mode::ReadWrite);
        SqliteStatement insert =
            db.prepare("INSERT INTO offline_sales_queue (payload, created_at) VALUES (?1, '2024-01-01T00:00:00.000')");
        // One prepared statement serves the five payloads; restart() makes it ready for the next
        // run before the new value is bound. They become rows 2 to 6, since "before" took row 1.
        for (const QByteArray& payload : badPayloads)
            insert.restart().bind(1, payload).run();
        // Rows 7 and 8 are written with a blob literal and a number literal instead of text, so
        // reading must cope with more than bad JSON.
        db.exec("INSERT INTO offline_sales_queue (payload, created_at) VALUES (x'7b7d00ff', '2024-01-01T00:00:00.000')");
        db.exec("INSERT INTO offline_sales_queue (payload, created_at) VALUES (42, '2024-01-01T00:00:00.000')");
    }
    QCoro::waitFor(store->add(sale("after")));

    // Capturing starts only now, so the messages looked for below come from getAll() and not from
    // the inserts.
    LogCapture log;
    QStringList listed;
    for (const rec::Json& entry : QCoro::waitFor(store->getAll()))
        listed << salesIdOf(entry);
    EXPECT_EQ(listed, QStringList({"before", "after"}));
    for (int row = 2; row <= 8; ++row)
        EXPECT_TRUE(log.contains(QStringLiteral("row %1 is skipped").arg(row))) << row << log.all().toStdString();
    // Two of the bad payloads contain this key. The log may name a row by its id but must not
    // repeat what was in it, since a damaged row can still hold customer data.
    EXPECT_FALSE(log.contains(QStringLiteral("secret-card")));
    // Rows 1 and 9 are the good sales and 2 to 8 the skipped ones; all nine are still in the table
    // after the listing.
    EXPECT_EQ(rawRows(store->databasePath()).size(), 9u);
}

TEST_F(OfflineSalesQueueRepositoryTest, AnEarlierQueueThatCannotBeReadStaysAndTheStartSucceeds)
{
    // 1e400 is beyond the range of a double, so the text cannot be parsed as a whole. The sale
    // stays in the preference, and the opening succeeds with an empty queue.
    setLegacyPreference(QStringLiteral(R"([{"transaction":{"SalesId":"s1","Amount":1e400}}])"));
    auto store = openStore();
    EXPECT_TRUE(QCoro::waitFor(store->getAll()).empty());
    EXPECT_TRUE(legacyPreference().isValid());
    // Here each sale is a text of its own and is parsed separately, so the bad number costs one
    // entry. The result is set, with "good" in it, where the single text above could not be read
    // at all.
    const auto sales = readLegacyOfflineSales(QStringList{QStringLiteral(R"({"transaction":{"SalesId":"bad","Amount":1e400}})"),
                                                          QStringLiteral(R"({"transaction":{"SalesId":"good"}})")});
    ASSERT_TRUE(sales);
    ASSERT_EQ(sales->size(), 1u) << "one entry that cannot be read is that entry only";
    EXPECT_EQ(salesIdOf(sales->front()), QStringLiteral("good"));
}

TEST_F(OfflineSalesQueueRepositoryTest, EachEarlierSaleIsMovedOnceEverWhateverBecameOfItsRow)
{
    auto store = openStore();
    QCoro::waitFor(store->init());
    // This sale has no SalesId, so it can be recognised at the second move only by something other
    // than that key.
    const rec::Json keyless = rec::Json{{"transaction", {{"Label", "no key"}}}};
    using Legacy = OfflineSalesQueueRepository::LegacySale;
    // The result has one slot for each sale passed, in the same order: the new row id, or empty
    // when no row was added. The false on "known" marks a sale that is already queued, so it gets
    // no row but is remembered for later moves.
    const auto first = QCoro::waitFor(store->moveLegacySales({Legacy{sale("s1")}, Legacy{keyless}, Legacy{sale("known"), false}}));
    ASSERT_EQ(first.size(), 3u);
    EXPECT_TRUE(first[0] && first[1]);
    EXPECT_FALSE(first[2]) << "a sale known to be queued is only remembered";
    // With both rows gone, the second move cannot find these sales in the queue table. They must
    // be recognised from a record that outlives the rows, or an uploaded sale would be sent twice.
    QCoro::waitFor(store->removeById(*first[0])); // uploaded
    QCoro::waitFor(store->removeById(*first[1]));

    // The -12 makes this payload differ from the first "s1" in its queue id only, which must not
    // make it count as a new sale.
    rec::Json withStaleId = sale("s1");
    withStaleId["__queueId"] = -12;
    const auto again = QCoro::waitFor(store->moveLegacySales({Legacy{withStaleId}, Legacy{keyless}, Legacy{sale("known")},
                                                              Legacy{sale("s2")}}));
    // The three sales seen before give empty slots, "known" included although it is no longer
    // marked as queued. Only "s2" is new, and it is the single entry left after the restart.
    EXPECT_FALSE(again[0] || again[1] || again[2]);
    ASSERT_TRUE(again[3]);
    store = openStore();
    const std::vector<rec::Json> entries = QCoro::waitFor(store->getAll());
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(salesIdOf(entries.front()), QStringLiteral("s2"));
}

TEST_F(OfflineSalesQueueRepositoryTest, TheQueueFileAndItsFolderAreOwnerOnly)
{
    auto store = openStore();
    QCoro::waitFor(store->add(sale("a")));
    const QString path = store->databasePath();
    // The store is still open, so the -wal and -shm files can be there beside the database. They
    // hold parts of the same data and need the same mode; a file that does not exist is passed
    // over.
    for (const char* suffix : {"", "-wal", "-shm"}) {
        if (QFileInfo::exists(path + QLatin1String(suffix))) {
            EXPECT_EQ(fileMode(path + QLatin1String(suffix)), 0600) << suffix;
        }
    }
    // 0700 on the folder keeps other users from even reaching the files, whatever their own mode
    // is.
    EXPECT_EQ(fileMode(QFileInfo(path).absolutePath()), 0700);
}

TEST_F(OfflineSalesQueueRepositoryTest, AReadOnlyFolderIsNamedInTheError)
{
    // Permission bits do not hold back root, so the check runs in a child process under an
    // ordinary user. The name given here must match the child test exactly, since it selects what
    // the child runs.
    ASSERT_EQ(runTestAsOrdinaryUser(QStringLiteral("OfflineSalesQueueChild.AReadOnlyFolderIsNamedInTheError"),
                                    m_root.path()),
              0);
}

TEST(OfflineSalesQueueChild, AReadOnlyFolderIsNamedInTheError)
{
    const QString root = ordinaryUserChildFolder();
    if (root.isEmpty())
        GTEST_SKIP() << "runs only as the child process of AReadOnlyFolderIsNamedInTheError";
    ASSERT_NE(::geteuid(), 0u);
    // The child has no fixture to prepare its preferences, so it opens them itself, beside the
    // read-only folder and not inside it.
    PreferenceStore::openAt(QDir(root).filePath(QStringLiteral("preferences")));
    const QString folder = QDir(root).filePath(QStringLiteral("read-only"));
    ASSERT_TRUE(QDir().mkpath(folder));
    // Read and execute without write: the folder can be entered and listed, but no database file
    // can be created in it.
    ASSERT_TRUE(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    OfflineSalesQueueRepository store(OfflineSalesQueueRepository::Locations{folder, {}});
    const std::optional<std::string> failure = failureOf(store.init());
    ASSERT_TRUE(failure);
    // The message has to tell the user which folder is the problem. The second check refuses the
    // bare "readonly" wording; the folder's own name has a hyphen, so naming it does not match.
    EXPECT_NE(failure->find(folder.toStdString()), std::string::npos) << *failure;
    EXPECT_EQ(failure->find("readonly"), std::string::npos) << *failure;
}

TEST_F(OfflineSalesQueueRepositoryTest, ConcurrentFirstCallsOpenOnce)
{
    setLegacyPreference(QStringLiteral(R"([{"transaction":{"SalesId":"legacy"}}])"));
    auto store = openStore();
    LogCapture log;
    // A QCoro::Task starts running when it is created, so these five calls overlap: none has been
    // awaited when the next begins. They have to share one opening instead of each starting its
    // own.
    QCoro::Task<> opened = store->init();
    QCoro::Task<qint64> first = store->add(sale("first"));
    QCoro::Task<std::vector<rec::Json>> listed = store->getAll();
    QCoro::Task<qint64> second = store->add(sale("second"));
    QCoro::Task<> openedAgain = store->init();

    QCoro::waitFor(opened);
    const qint64 firstId = QCoro::waitFor(first);
    const std::vector<rec::Json> entries = QCoro::waitFor(listed);
    const qint64 secondId = QCoro::waitFor(second);
    QCoro::waitFor(openedAgain);

    // The line is logged once per opening, so a count of 2 would mean that two calls had opened
    // the database separately.
    EXPECT_EQ(log.all().count(QStringLiteral("Offline sale queue opened:")), 1) << log.all().toStdString();
    ASSERT_FALSE(entries.empty());
    EXPECT_EQ(salesIdOf(entries.front()), QStringLiteral("legacy")) << "every call waits for the whole opening";
    EXPECT_NE(firstId, secondId);
    // One moved sale and two added ones make three; a second opening that moved the preference
    // again would give four.
    EXPECT_EQ(QCoro::waitFor(store->getAll()).size(), 3u);
}

TEST_F(OfflineSalesQueueRepositoryTest, AFailedOpeningFailsItsCallsAndIsTriedAgainAtTheNextOne)
{
    // The folder cannot be made while a file holds its name.
    QFile blocker(folder(QStringLiteral("blocked")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // The folder asked for lies below a path that is a regular file, so creating it must fail. The
    // constructor does not throw, because nothing is opened yet.
    auto store = std::make_unique<OfflineSalesQueueRepository>(
        OfflineSalesQueueRepository::Locations{QDir(blocker.fileName()).filePath(QStringLiteral("db")), {}});
    // Each kind of call has to report the failure itself. An empty list from getAll() would look
    // like a queue with nothing to send.
    EXPECT_TRUE(failureOf(store->init()));
    EXPECT_TRUE(failureOf(store->add(sale("lost"))));
    EXPECT_TRUE(failureOf(store->getAll()));
    EXPECT_TRUE(failureOf(store->removeById(1)));

    // The same repository object is used on, so the failed opening must not be remembered. The
    // listing holds the new id alone, which shows that "lost" was not queued late.
    ASSERT_TRUE(QFile::remove(blocker.fileName()));
    const qint64 id = QCoro::waitFor(store->add(sale("kept")));
    EXPECT_EQ(queueIds(QCoro::waitFor(store->getAll())), std::vector<qint64>{id});
}

TEST_F(OfflineSalesQueueRepositoryTest, OnAFullDiskTheOpeningFailsAsADiskFullAndSucceedsOnceThereIsRoom)
{
    auto store = openStore();
    {
        // The fault lasts as long as this object, so the block limits it to the first add(); the
        // calls after it work on an ordinary disk again.
        FullDisk full;
        // The exception itself is kept, not just its text, because isDiskFull() judges the
        // exception object.
        const std::exception_ptr failure = exceptionOf(store->add(sale("lost")));
        ASSERT_TRUE(failure);
        try {
            std::rethrow_exception(failure);
        } catch (const std::exception& error) {
            EXPECT_TRUE(isDiskFull(error)) << error.what();
        }
    }
    // The retry goes through the same repository, and the single entry proves that the failed
    // add() left nothing half written to appear now.
    const qint64 id = QCoro::waitFor(store->add(sale("kept")));
    const std::vector<rec::Json> entries = QCoro::waitFor(store->getAll());
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(salesIdOf(entries.front()), QStringLiteral("kept"));
    EXPECT_EQ(queueIds(entries), std::vector<qint64>{id});
}

TEST_F(OfflineSalesQueueRepositoryTest, TakesOverAnOlderCopyOnlyWhenItIsAQueueAndTheTargetIsMissing)
{
    // This copy holds rows 1 and 2 and is offered in several cases, which therefore must not use
    // it up.
    const QString older = olderCopyWith(QStringLiteral("beside-exe"), {sale("old-1"), sale("old-2")});
    const QString otherTable = folder(QStringLiteral("other/") + QString::fromLatin1(OfflineSalesQueueRepository::fileName));
    {
        QDir().mkpath(folder(QStringLiteral("other")));
        // A valid SQLite file under the queue's own file name, but without its table: neither the
        // name nor the format is enough to be taken over.
        SqliteDatabase db = SqliteDatabase::open(otherTable, SqliteDatabase::Mode::ReadWriteCreate);
        db.exec("CREATE TABLE notes (id INTEGER PRIMARY KEY, text TEXT)");
    }
    const QString missing = folder(QStringLiteral("nowhere/") + QString::fromLatin1(OfflineSalesQueueRepository::fileName));

    struct Case {
        const char* name;
        QStringList olderCopies;
        QStringList expected;
    };
    // A missing place lets the search go on to the next copy, but a file without the queue table
    // ends it. In the second case the good copy is listed right after the wrong file, and the
    // queue still starts empty.
    const std::vector<Case> cases = {
        {"a missing place is passed over", {missing, older}, {"old-1", "old-2"}},
        {"a file without the queue table is refused", {otherTable, older}, {}},
        {"no older copy", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = QString::fromLatin1(c.name).replace(QLatin1Char(' '), QLatin1Char('_'));
        auto store = openStore(name, c.olderCopies);
        QStringList served;
        for (const rec::Json& entry : QCoro::waitFor(store->getAll()))
            served << salesIdOf(entry);
        EXPECT_EQ(served, c.expected);
        // A taken-over queue goes on counting from its own ids: after rows 1 and 2 the new sale
        // gets 3, and in an empty queue it gets 1.
        EXPECT_EQ(QCoro::waitFor(store->add(sale("new"))), c.expected.size() + 1);
    }

    // The target itself is never its own older copy, and a present target is kept as it is.
    auto store = openStore(QStringLiteral("kept"));
    QCoro::waitFor(store->add(sale("mine")));
    // The argument is read while the first repository still exists. The target is listed as its
    // own older copy and comes before a real one, yet only "mine" may be served, without "old-1"
    // and "old-2".
    store = openStore(QStringLiteral("kept"), {store->databasePath(), older});
    const std::vector<rec::Json> entries = QCoro::waitFor(store->getAll());
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(salesIdOf(entries.front()), QStringLiteral("mine"));
}

TEST_F(OfflineSalesQueueRepositoryTest, DefaultPlacesAreTheProgramsOwnFixedFolders)
{
    // qgetenv() returns an empty array both for an unset and for an empty variable, so whether it
    // was set is noted separately; otherwise the end of the test could not restore the difference.
    const QByteArray saved = qgetenv("LOCALAPPDATA");
    const bool wasSet = qEnvironmentVariableIsSet("LOCALAPPDATA");
    const QString fileName = QString::fromLatin1(OfflineSalesQueueRepository::fileName);
    const QString localData = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    const QString besideExe = QDir(QCoreApplication::applicationDirPath()).filePath(fileName);
    const QString savedWorkingFolder = QDir::currentPath();
    QDir::setCurrent(m_root.path()); // a working folder that is not the executable's own

    struct Case {
        const char* name;
        std::optional<QByteArray> localAppData;
        QString folder;
        QStringList olderCopies;
    };
    // With the variable set, its value is trimmed and becomes the base of the target, and the
    // standard data folder moves to the first older place. A blank value counts as unset: the
    // standard folder is then the target and is no longer listed as an older copy of itself.
    const std::vector<Case> cases = {
        {"set", QByteArray("  /srv/users/awa/AppData/Local \t"), QStringLiteral("/srv/users/awa/AppData/Local/Tessaly/Merchant/databases"),
         {QDir(localData).filePath(fileName), besideExe}},
        {"blank", QByteArray("   "), localData, {besideExe}},
        {"unset", std::nullopt, localData, {besideExe}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.localAppData)
            qputenv("LOCALAPPDATA", *c.localAppData);
        else
            qunsetenv("LOCALAPPDATA");
        const auto locations = OfflineSalesQueueRepository::defaultLocations();
        EXPECT_EQ(locations.folder, c.folder);
        EXPECT_EQ(locations.olderCopies, c.olderCopies);
        // The working folder was changed above, so this shows that a queue file lying where the
        // program happens to be started is not picked up.
        EXPECT_FALSE(locations.olderCopies.contains(QDir::current().filePath(fileName)));
    }
    // Environment and working folder belong to the whole process and would affect later tests. The
    // checks above are EXPECT and not ASSERT, so a failed one does not skip this part.
    if (wasSet)
        qputenv("LOCALAPPDATA", saved);
    else
        qunsetenv("LOCALAPPDATA");
    QDir::setCurrent(savedWorkingFolder);
}

// A sale whose add() has returned is in the queue after the process is killed (SIGKILL).
TEST_F(OfflineSalesQueueRepositoryTest, ASaleAddedBeforeAKillIsThereAfterRestart)
{
    const QString childFolder = folder(QStringLiteral("killed"));
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(kChildFolderVariable), childFolder);
    child.setProcessEnvironment(environment);
    // Only standard output is searched for the ADDED line; error output stays apart and is read
    // for the failure message.
    child.setProcessChannelMode(QProcess::SeparateChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=OfflineSalesQueueChild.AddsOneSaleThenWaitsToBeKilled")});
    ASSERT_TRUE(child.waitForStarted(-1));

    QByteArray output;
    const QRegularExpression added(QStringLiteral(R"(ADDED (\d+))"));
    QRegularExpressionMatch match;
    // The child's output can arrive in pieces, so it is collected and searched again after each
    // read. If the child ends early, for example because it skipped itself, the state check fails
    // the test instead of waiting for ever.
    while (!(match = added.match(QString::fromUtf8(output))).hasMatch()) {
        ASSERT_EQ(child.state(), QProcess::Running) << output.toStdString() << child.readAllStandardError().toStdString();
        child.waitForReadyRead(-1);
        output += child.readAllStandardOutput();
    }
    ::kill(pid_t(child.processId()), SIGKILL);
    // The child must be gone before the file is opened again, and CrashExit confirms that the
    // signal ended it and not a normal exit with an orderly close.
    ASSERT_TRUE(child.waitForFinished(-1));
    EXPECT_EQ(child.exitStatus(), QProcess::CrashExit);

    auto store = std::make_unique<OfflineSalesQueueRepository>(OfflineSalesQueueRepository::Locations{childFolder, {}});
    const std::vector<rec::Json> entries = QCoro::waitFor(store->getAll());
    ASSERT_EQ(entries.size(), 1u);
    // The id printed by the child before its death must be the id of the row found now, which ties
    // the promise given by add() to what is on the disk.
    EXPECT_EQ(entries.front().at("__queueId").get<qint64>(), match.captured(1).toLongLong());
    EXPECT_EQ(salesIdOf(entries.front()), QStringLiteral("killed"));
}

// Runs only as the child process of the test above.
TEST(OfflineSalesQueueChild, AddsOneSaleThenWaitsToBeKilled)
{
    const QString childFolder = qEnvironmentVariable(kChildFolderVariable);
    if (childFolder.isEmpty())
        GTEST_SKIP() << "runs only as the child process of ASaleAddedBeforeAKillIsThereAfterRestart";
    PreferenceStore::openAt(QDir(childFolder).filePath(QStringLiteral("preferences")));
    OfflineSalesQueueRepository store(OfflineSalesQueueRepository::Locations{childFolder, {}});
    // The id is printed only after add() has returned, so the parent cannot kill the process
    // before the sale was reported as stored.
    const qint64 id = QCoro::waitFor(store.add(sale("killed")));
    std::printf("ADDED %lld\n", static_cast<long long>(id));
    // Output to a pipe is buffered, so without the flush the line could stay in this process while
    // the parent waits for it.
    std::fflush(stdout);
    // pause() returns after a handled signal, hence the loop. The function does not return, so the
    // repository's destructor never gets the chance to close the database.
    for (;;)
        ::pause();
}
