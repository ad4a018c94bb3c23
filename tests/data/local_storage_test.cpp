#include "app/data/local_storage.h"

#include "app/data/models/record.h"
#include "app/data/preference_store.h"
#include "app/data/storage_keys.h"
#include "support/log_capture.h"
#include "support/temp_store.h"

#include <QDir>
#include <QFile>

#include <qcoro/qcorotask.h>

#include <csignal>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

QVariant get(const char* key)
{
    return QCoro::waitFor(LocalStorage(key).getData());
}

void set(const char* key, const QVariant& value)
{
    QCoro::waitFor(LocalStorage(key).setData(value));
}

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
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

    EXPECT_EQ(get("real").metaType().id(), QMetaType::Double);
    EXPECT_EQ(get("real").toDouble(), 1.0);
    EXPECT_EQ(get("integer").metaType().id(), QMetaType::LongLong);
    EXPECT_EQ(get("flag").metaType().id(), QMetaType::Bool);
    EXPECT_EQ(get("text").toString(), QStringLiteral("Café"));
    EXPECT_EQ(get("list").toStringList(), QStringList({"a", "b"}));
    EXPECT_EQ(get("variantList").toStringList(), QStringList({"x"}));
}

TEST_F(LocalStorageTest, RefusedValuesKeepTheOldOneAndLogTheKeyOnly)
{
    set(StorageKeys::accountId, QStringLiteral("old"));
    LogCapture log;
    set(StorageKeys::accountId, QVariant());
    set(StorageKeys::accountId, QVariantList{QStringLiteral("a"), 3});
    EXPECT_EQ(get(StorageKeys::accountId).toString(), QStringLiteral("old"));
    const QStringList lines = log.lines();
    ASSERT_EQ(lines.size(), 2);
    for (const QString& line : lines) {
        EXPECT_TRUE(line.startsWith(QStringLiteral("ERROR ADD DATA TO STORAGE: "))) << line.toStdString();
        EXPECT_TRUE(line.endsWith(QStringLiteral("\naccountId"))) << line.toStdString();
    }
}

TEST_F(LocalStorageTest, AbsentKeysReadAsNoneSilentlyAndRemoveIsQuiet)
{
    LogCapture log;
    EXPECT_FALSE(get("never").isValid());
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
    EXPECT_EQ(get(StorageKeys::credentials).toStringList(), QStringList({"awa", "p@ss-w0rd!"}));
    EXPECT_TRUE(get(StorageKeys::authData).toString().contains(token));

    const QByteArray bytes = fileBytes(storeFile());
    EXPECT_FALSE(bytes.contains("p@ss-w0rd!"));
    EXPECT_FALSE(bytes.contains(token.toUtf8()));
    EXPECT_FALSE(bytes.contains("awa"));
    EXPECT_EQ(QFile(QDir(storeDir()).filePath("store.key")).permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup),
              QFileDevice::Permissions());
}

TEST_F(LocalStorageTest, TamperedOrPlainProtectedValuesReadAsAbsent)
{
    set(StorageKeys::authData, QStringLiteral("session"));
    rec::Json stored = rec::parse(fileBytes(storeFile()));
    std::string sealed = stored[StorageKeys::authData]["protected"].get<std::string>();
    sealed[sealed.size() / 2] = sealed[sealed.size() / 2] == 'A' ? 'B' : 'A';
    stored[StorageKeys::authData]["protected"] = sealed;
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
        QFile file(storeFile());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("{\"appLanguage\": \"en\", broken");
    }
    LogCapture log;
    reopenStore();
    EXPECT_FALSE(get(StorageKeys::appLanguage).isValid());
    EXPECT_TRUE(log.contains(QStringLiteral("unreadable"))) << log.all().toStdString();
    const QStringList aside = QDir(storeDir()).entryList({QStringLiteral("preferences.json.damaged-*")});
    ASSERT_EQ(aside.size(), 1);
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
            for (qint64 i = 1;; ++i) {
                store.setValue(QStringLiteral("counter"), i);
                store.setValue(QStringLiteral("blob-%1").arg(i % 50), QString(2000, QLatin1Char('x')));
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(40 + 30 * round));
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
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
    QCoro::Task<> pending = LocalStorage(StorageKeys::appLanguage).setData(QStringLiteral("en"));
    QCoro::Task<> removal = LocalStorage(StorageKeys::themeMode).removeData();
    EXPECT_EQ(get(StorageKeys::appLanguage).toString(), QStringLiteral("en")) << "read before it is written";
    EXPECT_EQ(get(StorageKeys::appLanguage).metaType().id(), QMetaType::QString);
    QCoro::waitFor(std::move(pending));
    QCoro::waitFor(std::move(removal));
    EXPECT_EQ(rec::parse(fileBytes(storeFile())).at(StorageKeys::appLanguage), "en");

    QCoro::Task<> integer = LocalStorage("count").setData(7);
    EXPECT_EQ(get("count").metaType().id(), QMetaType::LongLong) << "read back in the kind the store gives";
    QCoro::waitFor(std::move(integer));
}

TEST_F(LocalStorageTest, ChangesMadeWithoutWaitingLandInOrder)
{
    std::vector<QCoro::Task<>> writes;
    for (int i = 0; i <= 40; ++i) {
        writes.push_back(LocalStorage("counter").setData(i));
        writes.push_back(LocalStorage(QStringLiteral("blob-%1").arg(i % 3)).setData(QString(5000, QLatin1Char('x'))));
    }
    writes.push_back(LocalStorage("blob-2").removeData());
    writes.push_back(LocalStorage("last").setData(true));
    for (QCoro::Task<>& write : writes)
        QCoro::waitFor(std::move(write));
    reopenStore();
    EXPECT_EQ(get("counter").toLongLong(), 40);
    EXPECT_TRUE(get("blob-1").isValid());
    EXPECT_FALSE(get("blob-2").isValid());
    EXPECT_TRUE(get("last").toBool());
}
