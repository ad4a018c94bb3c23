// The per-user folders are made so that only their owner can enter them, parents included, and
// one made wider open before is brought back to that.
#include "platform/private_folder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

mode_t modeOf(const QString& path)
{
    struct stat info {};
    // A path that cannot be read gives 0, which differs from the 0700 expected below, so a folder
    // that was never made fails the check.
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return 0;
    // The mask drops the file type: a folder's 040700 becomes 0700.
    return info.st_mode & 0777;
}

} // namespace

TEST(PrivateFolder, MissingFoldersAreMadeForTheOwnerOnlyAndAWiderOneIsNarrowed)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString top = root.filePath(QStringLiteral("config"));
    const QString folder = top + QStringLiteral("/org/app");
    ASSERT_TRUE(platform::makePrivateFolder(folder));
    for (const QString& made : {top, top + QStringLiteral("/org"), folder})
        EXPECT_EQ(modeOf(made), 0700u) << made.toStdString();

    // Taken before the next call, to compare with afterwards: narrowing applies to the folder
    // asked for, not to an existing one above it.
    const mode_t above = modeOf(root.path());
    const QString older = root.filePath(QStringLiteral("older"));
    ASSERT_TRUE(QDir().mkdir(older));
    // The mode is set explicitly because the one mkdir gives depends on the process's umask.
    ASSERT_EQ(::chmod(QFile::encodeName(older).constData(), 0755), 0);
    ASSERT_TRUE(platform::makePrivateFolder(older));
    EXPECT_EQ(modeOf(older), 0700u);
    EXPECT_EQ(modeOf(root.path()), above) << "a folder above it is left as it is";

    QFile file(root.filePath(QStringLiteral("a-file")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    EXPECT_FALSE(platform::makePrivateFolder(file.fileName())) << "a file is no folder";
    // Here the parent is a file, so the path below it cannot be made; the empty path on the next
    // line is refused too.
    EXPECT_FALSE(platform::makePrivateFolder(file.fileName() + QStringLiteral("/below")));
    EXPECT_FALSE(platform::makePrivateFolder(QString()));
}
