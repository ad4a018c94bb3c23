// Linux has no code-signature check for Windows installers: nothing downloaded is trusted.
#include "platform/installer.h"

#include <QProcess>

namespace platform {

SignatureVerdict verifyInstallerSignature(const QString&, const QString&)
{
    return SignatureVerdict::unavailable;
}

bool startInstaller(const QString& path)
{
    return QProcess::startDetached(path, {});
}

} // namespace platform
