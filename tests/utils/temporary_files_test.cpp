/*
 * Checks that cleaning a folder removes what it holds, links included, but keeps the folder itself
 * and whatever the links point to.
 */
#include "app/utils/temporary_files.h"
#include "support/task_failure.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <qcoro/qcorotask.h>

#include <gtest/gtest.h>

namespace {

void writeFile(const QString& path)
{
    QFile file(path);
    // A fatal assertion returns from this helper only, not from the test, and needs a function
    // that returns void.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("x");
}

} // namespace

TEST(TemporaryFiles, CleaningEmptiesTheShareFolderWithoutFollowingLinks)
{
    QTemporaryDir root;
    const QString share = root.filePath(QStringLiteral("share"));
    const QString outside = root.filePath(QStringLiteral("outside"));
    QDir().mkpath(share + QStringLiteral("/receipts/old"));
    QDir().mkpath(outside);
    writeFile(share + QStringLiteral("/receipt.png"));
    writeFile(share + QStringLiteral("/.hidden"));
    writeFile(share + QStringLiteral("/receipts/old/r.png"));
    writeFile(outside + QStringLiteral("/keep.txt"));
    // A recursive delete that entered this link would remove keep.txt, which lies outside the
    // share folder.
    ASSERT_TRUE(QFile::link(outside, share + QStringLiteral("/link-to-folder")));
    ASSERT_TRUE(QFile::link(outside + QStringLiteral("/keep.txt"), share + QStringLiteral("/link-to-file")));

    QCoro::waitFor(deleteTemporaryFiles(share));

    EXPECT_TRUE(QDir(share).exists());
    // Hidden and System are needed to see dot files and broken links, which a default listing
    // leaves out.
    EXPECT_TRUE(QDir(share).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot).isEmpty());
    EXPECT_TRUE(QFile::exists(outside + QStringLiteral("/keep.txt")));
}

TEST(TemporaryFiles, AMissingFolderIsNothingToCleanAndTheShareFolderIsPrivate)
{
    QTemporaryDir root;
    EXPECT_EQ(failureOf(deleteTemporaryFiles(root.filePath(QStringLiteral("absent")))), std::nullopt);

    const QString share = shareTemporaryDirectory();
    EXPECT_TRUE(QDir(share).exists());
    // The mask keeps the read bits of group and others; an empty result means neither is set.
    EXPECT_EQ(QFile::permissions(share) & (QFileDevice::ReadOther | QFileDevice::ReadGroup), QFileDevice::Permissions());
}
