#include "app/data/requests/sale_cancellation_log.h"

#include "platform/private_folder.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QStandardPaths>

namespace {

QString g_folder;             // empty: the application's local data folder
bool g_headerWritten = false; // in this run, in the folder in use

QString folderInUse()
{
    return g_folder.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) : g_folder;
}

QString oneLine(QString message)
{
    return message.replace(QLatin1Char('\r'), QStringLiteral("\\r")).replace(QLatin1Char('\n'), QStringLiteral("\\n"));
}

bool appendLine(const QString& stamp, const QString& message)
{
    const QString folder = folderInUse();
    if (folder.isEmpty() || !platform::makePrivateFolder(folder))
        return false;
    // The log holds sale references and backend replies: readable by its owner only, from its
    // creation on, and brought back to that when an older file was wider open.
    constexpr QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    QFile file(QDir(folder).filePath(QString::fromLatin1(SaleCancellationLog::fileName)));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append, ownerOnly))
        return false;
    constexpr QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
                                                | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    if (file.permissions() & others)
        file.setPermissions(ownerOnly);
    const QByteArray line =
        (QLatin1Char('[') + stamp + QStringLiteral("] [FILELOG] ") + oneLine(message) + QLatin1Char('\n')).toUtf8();
    const bool written = file.write(line) == line.size() && file.flush();
    file.close();
    return written;
}

} // namespace

namespace SaleCancellationLog {

void append(const QString& message)
{
    // One time stamp per call, for the header and the message alike.
    const QString stamp = QDateTime::currentDateTime().toString(Qt::ISODateWithMs);
    if (!g_headerWritten) {
        if (!appendLine(stamp, QStringLiteral("API logging initialized")))
            return;
        g_headerWritten = true;
    }
    appendLine(stamp, message);
}

QString filePath()
{
    return QDir(folderInUse()).filePath(QString::fromLatin1(fileName));
}

void useFolder(const QString& folder)
{
    g_folder = folder;
    g_headerWritten = false;
}

} // namespace SaleCancellationLog
