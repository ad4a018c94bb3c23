/*
 * Takes an update from link to running installer in one coroutine, where each step must succeed
 * before the next begins: check the link, download into memory, write to a fresh folder, verify
 * the signature, start. A failure logs its reason and gives false, and once the folder exists it
 * also removes the folder. The signature check and the start go through m_platform, so both can be
 * replaced without touching the sequence.
 */
#include "app/services/update/windows_update_installer.h"

#include "app/config/app_settings.h"
#include "app/data/requests/request_frame.h"
#include "app/utils/app_log.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTemporaryDir>

namespace {

// An installer is large and may come over a slow line: it has its own, longer limit.
constexpr std::chrono::minutes kDownloadTimeLimit{10};

void logFailure(const QString& reason)
{
    qCWarning(appLog).noquote() << QStringLiteral("Windows update: ") + reason;
}

// A fresh owner-only folder under the system temporary folder, kept after this run so that the
// installer can read its file.
QString privateFolder()
{
    QTemporaryDir folder(QDir::temp().filePath(QStringLiteral("merchant-update-XXXXXX")));
    if (!folder.isValid())
        return {};
    folder.setAutoRemove(false);
    // The canonical form has links resolved, so downloadAndStart() can compare it with the file's
    // parent as plain text. It is empty if the folder cannot be resolved, which the caller treats
    // as a failure.
    return QFileInfo(folder.path()).canonicalFilePath();
}

void removeFolder(const QString& folder)
{
    // An empty path must stop here: QDir takes it as the current directory, which would then be
    // deleted.
    if (!folder.isEmpty())
        QDir(folder).removeRecursively();
}

} // namespace

WindowsUpdateInstaller::Platform WindowsUpdateInstaller::system()
{
    return {platform::verifyInstallerSignature, platform::startInstaller};
}

WindowsUpdateInstaller::WindowsUpdateInstaller(Platform platform)
    : m_platform(std::move(platform))
{
}

QString WindowsUpdateInstaller::installerFileName(const QUrl& link)
{
    static const QRegularExpression plainName(QStringLiteral("^[A-Za-z0-9_-][A-Za-z0-9._ -]{0,150}\\.(exe|msi)$"),
                                              QRegularExpression::CaseInsensitiveOption);
    // The decoded segment is tested because it becomes the name: "my%20setup.exe" is kept as "my
    // setup.exe", "a..b.msi" becomes the .msi fallback, and "latest" the .exe one.
    const QString segment = link.fileName(QUrl::FullyDecoded);
    if (plainName.match(segment).hasMatch() && !segment.contains(QLatin1String("..")))
        return segment;
    return segment.endsWith(QLatin1String(".msi"), Qt::CaseInsensitive) ? kFallbackMsiName : kFallbackName;
}

// This object must live until the task ends, since m_platform and m_lastFilePath are used after
// the download.
QCoro::Task<bool> WindowsUpdateInstaller::downloadAndStart(QString link)
{
    const QUrl url(link, QUrl::StrictMode);
    if (!url.isValid() || url.scheme() != QLatin1String("https") || url.host().isEmpty()) {
        logFailure(QStringLiteral("the installer link is not an https address"));
        co_return false;
    }

    const Endpoint installer{"windowsUpdate", "GET", HostForm::Absolute, link, Header::None, OkStatuses::only({200}),
                             Rule401::None, kDownloadTimeLimit};
    HttpReply reply;
    try {
        const FrameReply r = co_await RequestFrame::call(installer);
        reply = r.reply;
    } catch (const std::exception& error) {
        logFailure(QStringLiteral("download failed: ") + QString::fromUtf8(error.what()));
        co_return false;
    }
    // An empty answer stops here, before a folder is made for it.
    if (reply.status != 200 || reply.body.isEmpty()) {
        logFailure(QStringLiteral("download answered %1 with %2 bytes").arg(reply.status).arg(reply.body.size()));
        co_return false;
    }

    const QString folder = privateFolder();
    if (folder.isEmpty()) {
        logFailure(QStringLiteral("no private folder could be made"));
        co_return false;
    }
    const QString path = QDir(folder).filePath(installerFileName(url));
    // A second guard behind installerFileName(): a name holding a folder, such as "x/y.exe", would
    // give a different parent.
    if (QFileInfo(path).absolutePath() != folder) {
        removeFolder(folder);
        logFailure(QStringLiteral("the file name leaves the private folder"));
        co_return false;
    }
    QSaveFile file(path);
    // The order matters: commit() runs only after a full write and puts the file under its final
    // name, so the steps below see it complete and closed.
    if (!file.open(QIODevice::WriteOnly) || file.write(reply.body) != reply.body.size() || !file.commit()) {
        removeFolder(folder);
        logFailure(QStringLiteral("the installer could not be written: ") + file.errorString());
        co_return false;
    }
    // Set before the signature check, so the path stays recorded even when the file is then
    // refused and deleted.
    m_lastFilePath = path;

    const platform::SignatureVerdict verdict = m_platform.verify(path, AppSettings::current().installerPublisher);
    // Just one verdict goes on; a system that cannot check at all is refused like a wrong
    // signature, and only the logged reason differs.
    if (verdict != platform::SignatureVerdict::trusted) {
        removeFolder(folder);
        logFailure(verdict == platform::SignatureVerdict::unavailable
                       ? QStringLiteral("this system cannot verify the installer's signature")
                       : QStringLiteral("the installer is not signed by the publisher"));
        co_return false;
    }
    // After a successful start the folder stays, because the installer still reads its file from
    // there.
    if (!m_platform.start(path)) {
        removeFolder(folder);
        logFailure(QStringLiteral("the installer could not be started"));
        co_return false;
    }
    co_return true;
}
