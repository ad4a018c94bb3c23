// The folders the application makes for its files (preferences, the caches, the record of
// unsettled writes) are its owner's only, as the files in them are.
#include "app/data/local_cache_store.h"
#include "app/data/preference_store.h"
#include "app/data/writes/unsettled_writes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <qcoro/qcorotask.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <sys/stat.h>

namespace {

// Gives only the permission bits of a path: the mask 0777 takes off the file type, so a folder
// kept to its owner reads as 0700. A path that cannot be read gives 0, which equals no expected
// mode, so a folder that was never made fails the test.
mode_t folderMode(const QString& path)
{
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 0777 : 0;
}

} // namespace

TEST(PrivateFolders, EachStoreMakesItsFolderForItsOwnerOnly)
{
    const struct {
        const char* name;
        std::function<void(const QString& folder)> open;
    } stores[] = {
        {"preferences", [](const QString& folder) { PreferenceStore store(folder); }},
        {"local caches",
         [](const QString& folder) {
             // The write is awaited before the store goes out of scope, so whatever it makes on
             // disk is there when the modes are read.
             const auto store = std::make_shared<LocalCacheStore>(folder);
             QCoro::waitFor(store->write(QStringLiteral("key"), QStringLiteral("value")));
         }},
        {"unsettled writes", [](const QString& folder) { UnsettledWrites record(QDir(folder).filePath(QStringLiteral("writes.db"))); }},
    };
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    for (const auto& store : stores) {
        SCOPED_TRACE(store.name);
        // Two levels are missing on purpose. For "local caches" the path ends in local-caches/app
        // under the temporary root, so the store has to make both folders.
        const QString folder = root.filePath(QString::fromLatin1(store.name).replace(QLatin1Char(' '), QLatin1Char('-')) + QStringLiteral("/app"));
        store.open(folder);
        EXPECT_EQ(folderMode(folder), 0700u);
        EXPECT_EQ(folderMode(QFileInfo(folder).path()), 0700u) << "the parent it made too";
    }
}
