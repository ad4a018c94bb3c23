/*
 * Supplies the share folder inside the user's cache location and empties a folder of its entries.
 * The deletion is a coroutine without a co_await, so its work is done on the calling thread.
 */
#include "app/utils/temporary_files.h"

#include "platform/private_folder.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <stdexcept>

QString shareTemporaryDirectory()
{
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    const QString path = cache + QStringLiteral("/share");
    if (!QFileInfo::exists(path)) {
        // The cache folder comes first because the share folder lies inside it.
        platform::makePrivateFolder(cache);
        platform::makePrivateFolder(path);
    }
    return path;
}

QCoro::Task<> deleteTemporaryFiles(QString directory)
{
    const QDir dir(directory);
    if (!dir.exists())
        co_return;
    // Hidden and System bring in dot files and broken links, which a plain listing leaves out.
    const QFileInfoList entries =
        dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& entry : entries) {
        // isDir() follows links, so a link to a folder needs the second test to be removed as a
        // link.
        const bool removed = entry.isDir() && !entry.isSymLink() ? QDir(entry.filePath()).removeRecursively()
                                                                 : QFile::remove(entry.filePath());
        // The first failure ends the loop, and the entries after it stay.
        if (!removed)
            throw std::runtime_error("cannot delete the temporary file " + entry.filePath().toStdString());
    }
}
