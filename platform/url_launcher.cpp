/*
 * Passes addresses to the desktop's URL handling through one launcher, created at the first call
 * of system().
 */
#include "platform/url_launcher.h"

#include <QDesktopServices>

namespace platform {

namespace {

class DesktopUrlLauncher : public UrlLauncher {
public:
    bool open(const QUrl& url) override { return QDesktopServices::openUrl(url); }
};

} // namespace

UrlLauncher& UrlLauncher::system()
{
    static DesktopUrlLauncher launcher;
    return launcher;
}

} // namespace platform
