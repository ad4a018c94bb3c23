/*
 * Tests the preference store through LocalStorage and, where a second writer is needed, through
 * PreferenceStore directly. A change is visible to readers at once, is written to a JSON file
 * under a lock file, and is on disk when its task ends; protected keys are sealed with a key kept
 * in store.key. The tests damage, lock, fill up or make unreadable these files, or kill a writer,
 * then reopen the store to see what survived. Reopening matters, because the running store answers
 * from its own copy in memory.
 */
#include "app/data/local_storage.h"

#include "app/data/models/record.h"
#include "app/data/preference_store.h"
#include "app/data/storage_keys.h"
#include "support/file_faults.h"
#include "support/log_capture.h"
#include "support/temp_store.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QThread>

#include <qcoro/qcorotask.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

// Makes a new LocalStorage for each read, so the value comes from the store behind it. An absent
// key gives an invalid QVariant.
QVariant get(const char* key)
{
    return QCoro::waitFor(LocalStorage(key).getData());
}

// Drops the outcome of the write, so a refused value passes unnoticed here; stored() is the form
// for tests that check it.
void set(const char* key, const QVariant& value)
{
    QCoro::waitFor(LocalStorage(key).setData(value));
}

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool stored(const char* key, const QVariant& value)
{
    return QCoro::waitFor(LocalStorage(key).setData(value));
}

bool removed(const char* key)
{
    return QCoro::waitFor(LocalStorage(key).removeData());
}

// The bytes are flushed when the QFile is destroyed on return, so a caller may reopen the store
// straight away. A failed open ends this helper but not the test.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// Hidden files are listed too, so a leftover with a leading dot would be noticed; sorting by name
// lets two listings be compared directly.
QStringList filesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

} // namespace

class LocalStorageTest : public TempStoreTest {};

TEST_F(LocalStorageTest, EveryKindSurvivesARestartExactly)
{
    set("real", 1.0);
    set("integer", 1);
    set("flag", true);
    set("text", QStringLiteral("Café"));
    set("list", QStringList{"a", "b"});
    set("variantList", QVariantList{QStringLiteral("x")});
    reopenStore();

    // A whole real is the hard case: written as 1 instead of 1.0 in JSON, it would come back as an
    // integer.
    EXPECT_EQ(get("real").metaType().id(), QMetaType::Double);
    EXPECT_EQ(get("real").toDouble(), 1.0);
    // An int goes in and a 64-bit integer comes out: the file does not record the width.
    EXPECT_EQ(get("integer").metaType().id(), QMetaType::LongLong);
    EXPECT_EQ(get("flag").metaType().id(), QMetaType::Bool);
    EXPECT_EQ(get("text").toString(), QStringLiteral("Café"));
    EXPECT_EQ(get("list").toStringList(), QStringList({"a", "b"}));
    EXPECT_EQ(get("variantList").toStringList(), QStringList({"x"}));
}

TEST_F(LocalStorageTest, RefusedValuesKeepTheOldOneAndLogTheKeyOnly)
{
    set(StorageKeys::accountId, QStringLiteral("old"));
    // Starts after the accepted value is stored, so it holds just the two refusals: an invalid
    // value, and a list that mixes a text with a number.
    LogCapture log;
    set(StorageKeys::accountId, QVariant());
    set(StorageKeys::accountId, QVariantList{QStringLiteral("a"), 3});
    EXPECT_EQ(get(StorageKeys::accountId).toString(), QStringLiteral("old"));
    const QStringList lines = log.lines();
    ASSERT_EQ(lines.size(), 2);
    for (const QString& line : lines) {
        EXPECT_TRUE(line.startsWith(QStringLiteral("ERROR ADD DATA TO STORAGE: "))) << line.toStdString();
        // One log entry can span several lines of text; this one ends with a line break and the
        // key.
        EXPECT_TRUE(line.endsWith(QStringLiteral("\naccountId"))) << line.toStdString();
    }
}

TEST_F(LocalStorageTest, AbsentKeysReadAsNoneSilentlyAndRemoveIsQuiet)
{
    LogCapture log;
    EXPECT_FALSE(get("never").isValid());
    // Removing a key that was never set is not an error and logs nothing.
    QCoro::waitFor(LocalStorage("never").removeData());
    set("gone", 5);
    QCoro::waitFor(LocalStorage("gone").removeData());
    reopenStore();
    EXPECT_FALSE(get("gone").isValid());
    EXPECT_TRUE(log.lines().isEmpty()) << log.all().toStdString();
}

TEST_F(LocalStorageTest, ProtectedKeysAreNotReadableInTheFile)
{
    const QString token = QStringLiteral("eyJ-session-token-123");
    set(StorageKeys::credentials, QStringList{"awa", "p@ss-w0rd!"});
    set(StorageKeys::authData, QStringLiteral(R"({"token":"%1"})").arg(token));
    reopenStore();
    // Reading the values back first shows that they were stored, so their absence from the raw
    // bytes below means that they are sealed, not lost.
    EXPECT_EQ(get(StorageKeys::credentials).toStringList(), QStringList({"awa", "p@ss-w0rd!"}));
    EXPECT_TRUE(get(StorageKeys::authData).toString().contains(token));

    const QByteArray bytes = fileBytes(storeFile());
    EXPECT_FALSE(bytes.contains("p@ss-w0rd!"));
    EXPECT_FALSE(bytes.contains(token.toUtf8()));
    EXPECT_FALSE(bytes.contains("awa"));
    // Masks out all but the read rights of group and others: mode 0600 leaves nothing, while 0640
    // would leave ReadGroup and fail.
    EXPECT_EQ(QFile(QDir(storeDir()).filePath("store.key")).permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup),
              QFileDevice::Permissions());
}

TEST_F(LocalStorageTest, TamperedOrPlainProtectedValuesReadAsAbsent)
{
    set(StorageKeys::authData, QStringLiteral("session"));
    rec::Json stored = rec::parse(fileBytes(storeFile()));
    // A sealed value is an object in the file, with its text under "protected".
    std::string sealed = stored[StorageKeys::authData]["protected"].get<std::string>();
    // Replaces the middle character by 'A', or by 'B' if it is 'A' already, so the text differs
    // whatever it was.
    sealed[sealed.size() / 2] = sealed[sealed.size() / 2] == 'A' ? 'B' : 'A';
    stored[StorageKeys::authData]["protected"] = sealed;
    // A value in clear under a protected key must not be accepted as if it had been sealed.
    stored[StorageKeys::credentials] = rec::Json::array({"plain", "text"});
    QFile file(storeFile());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(rec::dumpUtf8(stored));
    file.close();
    reopenStore();
    EXPECT_FALSE(get(StorageKeys::authData).isValid());
    EXPECT_FALSE(get(StorageKeys::credentials).isValid());
}

TEST_F(LocalStorageTest, DamagedFileIsKeptAsideAndDefaultsAreUsed)
{
    {
        // The inner block closes the file, so its bytes are on disk before the store reads it.
        QFile file(storeFile());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("{\"appLanguage\": \"en\", broken");
    }
    // The damage is found while the store opens, so capturing has to begin before that.
    LogCapture log;
    reopenStore();
    EXPECT_FALSE(get(StorageKeys::appLanguage).isValid());
    EXPECT_TRUE(log.contains(QStringLiteral("unreadable"))) << log.all().toStdString();
    const QStringList aside = QDir(storeDir()).entryList({QStringLiteral("preferences.json.damaged-*")});
    ASSERT_EQ(aside.size(), 1);
    // The damaged text itself is kept, not just a file with the right name.
    EXPECT_TRUE(fileBytes(QDir(storeDir()).filePath(aside.first())).contains("broken"));
    set(StorageKeys::appLanguage, QStringLiteral("fr"));
    reopenStore();
    EXPECT_EQ(get(StorageKeys::appLanguage).toString(), QStringLiteral("fr"));
}

TEST_F(LocalStorageTest, KillDuringWritesNeverLeavesAnUnreadableFile)
{
    set("counter", 0);
    for (int round = 0; round < 5; ++round) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            PreferenceStore store(storeDir());
            // The loop has no end: the child leaves it only by the signal, and so never runs on
            // into the rest of the test program.
            for (qint64 i = 1;; ++i) {
                try {
                    store.setValue(QStringLiteral("counter"), i);
                    // Fifty keys of 2000 characters in rotation bring the file to about 100,000
                    // characters, so each write takes long enough for a kill to fall within it.
                    store.setValue(QStringLiteral("blob-%1").arg(i % 50), QString(2000, QLatin1Char('x')));
                } catch (const std::exception&) {
                    // A writer killed between making the lock file and naming itself in it leaves a
                    // lock that counts as held until it is old; keep trying until killed.
                }
            }
        }
        // The child is killed while it writes: once its first value is on disk (a loaded machine
        // may take long to start it), a little later each round.
        const auto writtenBy = [this] {
            // A file that is missing, empty or not an object counts as 0, so this can be called at
            // any moment while the child writes.
            try {
                const rec::Json stored = rec::parseObject(QString::fromUtf8(fileBytes(storeFile())));
                const auto counter = stored.find("counter");
                return counter != stored.end() && counter->is_number() ? qint64(counter->get<double>()) : qint64(0);
            } catch (const std::exception&) {
                return qint64(0);
            }
        };
        // The counter as the round before left it. Each child starts again from 1, so the new
        // value may be lower; the wait below therefore looks for any change, not for a larger
        // number.
        const qint64 before = writtenBy();
        // Polls every 5 ms for about 3 seconds at most, which is 600 tries.
        for (int waited = 0; waited < 3000 && writtenBy() == before; waited += 5)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        // The rounds wait 10, 40, 70, 100 and 130 ms more, so the kills fall at different points
        // of the writing.
        std::this_thread::sleep_for(std::chrono::milliseconds(10 + 30 * round));
        kill(child, SIGKILL);
        int status = 0;
        // Waits until the child is gone, so that nothing is still writing when the file is read
        // below.
        waitpid(child, &status, 0);
        // Confirms that the signal ended the child; one that had stopped by itself would prove
        // nothing about interrupted writes.
        ASSERT_TRUE(WIFSIGNALED(status));
        const QByteArray bytes = fileBytes(storeFile());
        EXPECT_NO_THROW((void)rec::parseObject(QString::fromUtf8(bytes))) << "round " << round;
    }
    reopenStore();
    EXPECT_GT(get("counter").toLongLong(), 0);
}

TEST_F(LocalStorageTest, AChangeIsReadAtOnceAndIsOnDiskWhenItsTaskEnds)
{
    set(StorageKeys::appLanguage, QStringLiteral("fr"));
    // A QCoro task starts when it is called, so both changes are under way here although neither
    // has been awaited.
    QCoro::Task<bool> pending = LocalStorage(StorageKeys::appLanguage).setData(QStringLiteral("en"));
    QCoro::Task<bool> removal = LocalStorage(StorageKeys::themeMode).removeData();
    EXPECT_EQ(get(StorageKeys::appLanguage).toString(), QStringLiteral("en")) << "read before it is written";
    EXPECT_EQ(get(StorageKeys::appLanguage).metaType().id(), QMetaType::QString);
    QCoro::waitFor(std::move(pending));
    QCoro::waitFor(std::move(removal));
    // Reads the file itself, as the store would give the new value even if it had not been
    // written.
    EXPECT_EQ(rec::parse(fileBytes(storeFile())).at(StorageKeys::appLanguage), "en");

    QCoro::Task<bool> integer = LocalStorage("count").setData(7);
    // An int is stored as a 64-bit integer, and a read made while the write is pending already
    // gives that type, as one after a restart would.
    EXPECT_EQ(get("count").metaType().id(), QMetaType::LongLong) << "read back in the kind the store gives";
    QCoro::waitFor(std::move(integer));
}

TEST_F(LocalStorageTest, AReadDoesNotWaitForAWriteHeldUpByAnotherWriter)
{
    set(StorageKeys::appLanguage, QStringLiteral("fr"));
    // Another program is writing the file: the next write waits for it (5 s at most)...
    QLockFile otherWriter(storeFile() + QStringLiteral(".lock"));
    // Takes the lock file that the store's writes wait for; a timeout of 0 means that it fails at
    // once instead of waiting.
    ASSERT_TRUE(otherWriter.tryLock(0));
    QCoro::Task<bool> write = LocalStorage("pos_saved_carts_v1").setData(QStringLiteral("[]"));
    QThread::msleep(200); // the write is waiting for the lock by now
    // ...while a value already in the store is read at once, not after that write.
    EXPECT_EQ(get(StorageKeys::appLanguage).toString(), QStringLiteral("fr"));
    // Has to come before the write is awaited: waiting with the lock still held would only run out
    // the store's time limit.
    otherWriter.unlock();
    EXPECT_TRUE(QCoro::waitFor(std::move(write))) << "written once the other program was done";
}

TEST_F(LocalStorageTest, ChangesMadeWithoutWaitingLandInOrder)
{
    // The tasks are kept and awaited only after all the changes have been made, so later changes
    // are requested without waiting for earlier ones.
    std::vector<QCoro::Task<bool>> writes;
    for (int i = 0; i <= 40; ++i) {
        writes.push_back(LocalStorage("counter").setData(i));
        writes.push_back(LocalStorage(QStringLiteral("blob-%1").arg(i % 3)).setData(QString(5000, QLatin1Char('x'))));
    }
    // The last write to blob-2 is the one with i = 38 (38 % 3 = 2). Had this removal overtaken it,
    // the key would be back after the restart.
    writes.push_back(LocalStorage("blob-2").removeData());
    writes.push_back(LocalStorage("last").setData(true));
    for (QCoro::Task<bool>& write : writes)
        QCoro::waitFor(std::move(write));
    reopenStore();
    // The counter was written 41 times, from 0 to 40; any other value means that a write was lost
    // or landed late.
    EXPECT_EQ(get("counter").toLongLong(), 40);
    EXPECT_TRUE(get("blob-1").isValid());
    EXPECT_FALSE(get("blob-2").isValid());
    EXPECT_TRUE(get("last").toBool());
}

TEST_F(LocalStorageTest, AWriteThatCannotReachTheDiskKeepsTheOldFileAndValueAndSaysSo)
{
    set(StorageKeys::accountId, QStringLiteral("old"));
    set(StorageKeys::credentials, QStringList{"awa", "secret"});
    set(StorageKeys::offLineCashSales, QStringLiteral(R"([{"transaction":{"SalesId":"s1"}}])"));
    set("note", QString(400, QLatin1Char('x'))); // every version of the file is larger than the room below
    // Bytes and file names are recorded while writing still works, as the state that each failed
    // round must leave behind.
    const QByteArray before = fileBytes(storeFile());
    const QStringList filesBefore = filesIn(storeDir());
    // No room at all (not even for the lock file), then room for the lock file but only for the
    // first bytes of the preferences: the rest fails when the buffer is flushed.
    for (const rlim_t room : {rlim_t(0), rlim_t(200)}) {
        SCOPED_TRACE(room);
        LogCapture log;
        {
            // The limit covers this block only, so the checks after it and the next round run
            // without it.
            FileSizeLimit full(room);
            EXPECT_FALSE(stored(StorageKeys::accountId, QStringLiteral("new")));
            EXPECT_FALSE(stored(StorageKeys::offLineCashSales, QStringLiteral("[]")));
            EXPECT_FALSE(removed(StorageKeys::credentials));
        }
        EXPECT_EQ(fileBytes(storeFile()), before);
        EXPECT_EQ(filesIn(storeDir()), filesBefore) << "no temporary or lock file is left behind";
        // A pending change is visible to readers at once, so a failed one has to be taken back in
        // memory as well as kept out of the file.
        EXPECT_EQ(get(StorageKeys::accountId).toString(), QStringLiteral("old"));
        EXPECT_EQ(get(StorageKeys::credentials).toStringList(), QStringList({"awa", "secret"}));
        // One message for each of the three failed changes: two writes and a removal.
        EXPECT_EQ(log.all().count(QStringLiteral("STORAGE: cannot write the preference file")), 3) << log.all().toStdString();
        if (room > 0) {
            // EFBIG is the system's error for passing the file size limit. It is checked only for
            // the room of 200 bytes, where the lock file can be made and the failure comes from
            // writing the preferences.
            EXPECT_EQ(log.all().count(QStringLiteral("cannot write the preference file: ") + QString::fromLocal8Bit(std::strerror(EFBIG))), 3)
                << "the system's reason: " << log.all().toStdString();
        }
        EXPECT_FALSE(log.contains(QStringLiteral("secret")));
    }
    reopenStore();
    EXPECT_EQ(get(StorageKeys::accountId).toString(), QStringLiteral("old"));
    EXPECT_TRUE(get(StorageKeys::offLineCashSales).toString().contains(QStringLiteral("s1")));
    EXPECT_TRUE(stored(StorageKeys::accountId, QStringLiteral("new"))) << "writes work again once there is room";
}

TEST_F(LocalStorageTest, AnotherWriterOfTheSameFileIsTakenInBeforeEachWrite)
{
    // Two stores on one folder stand for two processes: each keeps its own copy in memory.
    PreferenceStore other(storeDir());
    set("mine-1", 1);
    // This store was opened before mine-1 existed. If it wrote its own copy without reading the
    // file again, mine-1 would be lost.
    other.setValue(QStringLiteral("theirs"), 2);
    set("mine-2", 3);
    // The first store still has mine-1 in memory when it writes mine-3, and must not bring it
    // back.
    other.remove(QStringLiteral("mine-1"));
    set("mine-3", 4);
    reopenStore();
    EXPECT_FALSE(get("mine-1").isValid());
    EXPECT_EQ(get("theirs").toLongLong(), 2);
    EXPECT_EQ(get("mine-2").toLongLong(), 3);
    EXPECT_EQ(get("mine-3").toLongLong(), 4);
}

TEST_F(LocalStorageTest, WritersInSeveralProcessesLoseNothing)
{
    constexpr int kWriters = 3;
    constexpr int kWrites = 40;
    std::vector<pid_t> children;
    for (int w = 0; w < kWriters; ++w) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // Each child opens a store of its own, so the writers share nothing but the folder and
            // its lock file.
            PreferenceStore store(storeDir());
            for (int i = 0; i < kWrites; ++i)
                store.setValue(QStringLiteral("w%1-%2").arg(w).arg(i), qlonglong(i));
            // Ends the child at once, without the exit handlers and test teardown that belong to
            // the parent.
            _exit(0);
        }
        children.push_back(child);
    }
    // Waiting starts only when all the children exist, so their writes can overlap.
    for (pid_t child : children) {
        int status = 0;
        waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    reopenStore();
    int found = 0;
    // Counts w0-0 to w2-39, 120 keys in all. The text behind qPrintable lasts until the end of the
    // full expression, which includes the read that uses it.
    for (int w = 0; w < kWriters; ++w)
        for (int i = 0; i < kWrites; ++i)
            found += get(qPrintable(QStringLiteral("w%1-%2").arg(w).arg(i))).isValid() ? 1 : 0;
    EXPECT_EQ(found, kWriters * kWrites);
}

TEST_F(LocalStorageTest, TwoDamagedFilesInOneSecondAreBothKeptAside)
{
    LogCapture log;
    // The first text is not JSON; the second is, but holds an array where an object is needed.
    // Both count as damaged.
    for (const QByteArray& damage : {QByteArray("first {"), QByteArray("[\"second\"]")}) {
        writeFile(storeFile(), damage);
        reopenStore();
        // The damaged file is moved away, not copied, so nothing is left under its old name.
        EXPECT_FALSE(QFileInfo::exists(storeFile()));
    }
    const QStringList aside = QDir(storeDir()).entryList({QStringLiteral("preferences.json.damaged-*")}, QDir::Files, QDir::Name);
    // Both rounds normally fall within one second, so names that differed by the second alone
    // would clash and one file would be lost.
    ASSERT_EQ(aside.size(), 2) << log.all().toStdString();
    QByteArray kept;
    for (const QString& name : aside) {
        EXPECT_TRUE(log.contains(name)) << "the log names the file as it was kept: " << name.toStdString();
        // The contents are joined because nothing here depends on which of the two names sorts
        // first.
        kept += fileBytes(QDir(storeDir()).filePath(name));
    }
    EXPECT_TRUE(kept.contains("first") && kept.contains("second"));
}

TEST_F(LocalStorageTest, TheKeyFileIsOwnerOnlyWhateverModeItWasFoundWith)
{
    set(StorageKeys::authData, QStringLiteral("session"));
    const QString keyFile = QDir(storeDir()).filePath(QStringLiteral("store.key"));
    // Makes the key file readable by everyone, which reopening the store and reading a protected
    // value must undo.
    ASSERT_EQ(::chmod(QFile::encodeName(keyFile).constData(), 0644), 0);
    reopenStore();
    EXPECT_EQ(get(StorageKeys::authData).toString(), QStringLiteral("session"));
    EXPECT_EQ(fileMode(keyFile), 0600);
}

TEST_F(LocalStorageTest, AKeyFileWithoutAKeyIsSetAsideAndANewKeyIsMade)
{
    const QString keyFile = QDir(storeDir()).filePath(QStringLiteral("store.key"));
    writeFile(keyFile, "short");
    reopenStore();
    EXPECT_TRUE(stored(StorageKeys::authData, QStringLiteral("session")));
    // The five bytes that are not a key are kept under another name; the value stored above is
    // sealed with the new key.
    EXPECT_EQ(fileBytes(keyFile + QStringLiteral(".damaged")), QByteArray("short"));
    EXPECT_EQ(fileMode(keyFile), 0600);
}

// Files this user cannot read: the preference file and the key file stay as they are.
TEST_F(LocalStorageTest, UnreadableFilesAreNeverReplaced)
{
    // File permissions do not bind root, so the checks are in a separate test, which is run as an
    // ordinary user on this test's folder.
    ASSERT_EQ(runTestAsOrdinaryUser(QStringLiteral("LocalStorageChild.UnreadableFilesAreNeverReplaced"), storeDir()), 0);
}

TEST(LocalStorageChild, UnreadableFilesAreNeverReplaced)
{
    const QString folder = ordinaryUserChildFolder();
    if (folder.isEmpty())
        GTEST_SKIP() << "runs only as the child process of LocalStorageTest.UnreadableFilesAreNeverReplaced";
    ASSERT_NE(::geteuid(), 0u) << "file permissions do not hold for root";
    PreferenceStore::openAt(folder);
    ASSERT_TRUE(stored(StorageKeys::authData, QStringLiteral("session")));
    ASSERT_TRUE(stored(StorageKeys::accountId, QStringLiteral("account")));
    const QString keyFile = QDir(folder).filePath(QStringLiteral("store.key"));
    const QString prefFile = PreferenceStore::instance().filePath();
    // Both files are read while that is still allowed, to be compared byte for byte once their
    // permissions are back.
    const QByteArray key = fileBytes(keyFile);
    const QByteArray preferences = fileBytes(prefFile);

    ASSERT_EQ(::chmod(QFile::encodeName(prefFile).constData(), 0), 0);
    LogCapture log;
    // Opened again so that the store has to read the file, which it now cannot. Writing would
    // replace preferences that it has not seen, so the change and the removal must both fail.
    PreferenceStore::openAt(folder);
    EXPECT_FALSE(stored(StorageKeys::appLanguage, QStringLiteral("fr")));
    EXPECT_FALSE(removed(StorageKeys::accountId));
    EXPECT_TRUE(log.contains(QStringLiteral("cannot be read"))) << log.all().toStdString();
    // Permissions come back before the comparison, as fileBytes gives an empty result for a file
    // it cannot open.
    ASSERT_EQ(::chmod(QFile::encodeName(prefFile).constData(), 0600), 0);
    EXPECT_EQ(fileBytes(prefFile), preferences);
    // The store is not reopened here: this write takes in the file as it is on disk, and accountId
    // is still there afterwards.
    EXPECT_TRUE(stored(StorageKeys::appLanguage, QStringLiteral("fr"))) << "writes work again once it can be read";
    EXPECT_EQ(get(StorageKeys::accountId).toString(), QStringLiteral("account"));

    ASSERT_EQ(::chmod(QFile::encodeName(keyFile).constData(), 0), 0);
    PreferenceStore::openAt(folder);
    // Without the key the sealed value reads as absent, but it stays in the file.
    EXPECT_FALSE(get(StorageKeys::authData).isValid());
    EXPECT_FALSE(stored(StorageKeys::credentials, QStringList{"awa", "pin"})) << "no value is sealed with a new key";
    ASSERT_EQ(::chmod(QFile::encodeName(keyFile).constData(), 0600), 0);
    EXPECT_EQ(fileBytes(keyFile), key);
    // Opened again with the readable key: the old session can be unsealed, so neither the key nor
    // the sealed value was replaced.
    PreferenceStore::openAt(folder);
    EXPECT_EQ(get(StorageKeys::authData).toString(), QStringLiteral("session"));
}
