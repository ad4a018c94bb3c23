#include "app/main/app_entry.h"

#include "app/main/app_host.h"
#include "app/main/app_startup.h"
#include "app/main/my_app.h"
#include "app/main/platform_extensions.h"
#include "app/utils/unawaited.h"

#include <QPointer>

namespace {

QCoro::Task<> startApplication(AppHost* host)
{
    QPointer<QWidget> window = host->hostWindow();
    MyApp* root = co_await runStartup(StartupEnvironment::standard(host));
    if (window)
        host->embedContent(root);
    else
        delete root;
}

} // namespace

extern "C" int merchantAppMain(AppHost* host, int argc, const char* const* argv)
{
    // The arguments reach the application as UTF-8; nothing here reads them.
    Q_UNUSED(argc);
    Q_UNUSED(argv);
    if (!host || !host->hostWindow())
        return 1;
    try {
        usePlatformExtensionsOf(host);
        unawaited(startApplication(host));
    } catch (...) {
        return 2;
    }
    return 0;
}
