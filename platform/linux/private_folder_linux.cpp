#include "platform/private_folder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace platform {

bool makePrivateFolder(const QString& path)
{
    if (path.isEmpty())
        return false;
    const QString folder = QDir::cleanPath(QDir(path).absolutePath());
    // The missing folders, deepest first, then made from the top down, each 0700 from the start
    // (the process's umask can only take bits away).
    QStringList missing;
    for (QString at = folder; !QFileInfo::exists(at); at = QFileInfo(at).path()) {
        missing.prepend(at);
        if (QFileInfo(at).path() == at)
            break;
    }
    for (const QString& make : missing) {
        if (::mkdir(QFile::encodeName(make).constData(), S_IRWXU) != 0 && errno != EEXIST)
            return false;
    }
    struct stat made {};
    const QByteArray name = QFile::encodeName(folder);
    if (::stat(name.constData(), &made) != 0 || !S_ISDIR(made.st_mode))
        return false;
    // A folder made wider open by an earlier version: only the owner's own is changed.
    if (made.st_uid == ::geteuid() && (made.st_mode & (S_IRWXG | S_IRWXO)) != 0)
        ::chmod(name.constData(), S_IRWXU);
    return true;
}

} // namespace platform
