#include "app/main/app_entry.h"

#include "app/main/app_host.h"
#include "app/main/app_startup.h"
#include "app/main/root_view.h"
#include "app/main/platform_extensions.h"
#include "app/utils/unawaited.h"

#include <QCoreApplication>
#include <QDebug>
#include <QPointer>

namespace {

QCoro::Task<> startApplication(AppHost* host)
{
    QPointer<QWidget> window = host->hostWindow();
    RootView* root = nullptr;
    try {
        root = co_await runStartup(StartupEnvironment::standard(host));
    } catch (const std::exception& error) {
        // Nothing would ever be shown: end the program rather than leave it running unseen.
        qCritical().noquote() << "merchant: the application could not start: " + QString::fromUtf8(error.what());
        // Queued: start-up may fail before the event loop runs, when exiting would do nothing.
        QMetaObject::invokeMethod(QCoreApplication::instance(), [] { QCoreApplication::exit(1); }, Qt::QueuedConnection);
        co_return;
    }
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
    // The developer log: every line time-stamped, lines under a name (APP) prefixed with it.
    qSetMessagePattern(QStringLiteral("%{time yyyy-MM-dd HH:mm:ss.zzz} %{if-category}%{category}: %{endif}%{message}"));
    try {
        usePlatformExtensionsOf(host);
        unawaited(startApplication(host));
    } catch (...) {
        return 2;
    }
    return 0;
}
