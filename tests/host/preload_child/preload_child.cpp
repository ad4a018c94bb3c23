// Loads an application library the way the merchant program preloads it, on a worker thread,
// and lets that worker end before the Qt application is created: had the preload or the
// library's static initialisers touched anything of Qt's threads, the worker would have become
// Qt's main thread, and creating the application here would say so.
//   preload_child <folder holding app.so>
// Ends with 0 when the application was created without a word about its thread and the
// library then loaded, 2 when the library did not load, 3 when Qt complained of the thread
// (every message is passed on to standard error).
#include "host/app_library.h"

#include <QApplication>

#include <atomic>
#include <cstdio>

namespace {

std::atomic<bool> threadComplaint = false;

void passOn(QtMsgType, const QMessageLogContext&, const QString& message)
{
    if (message.contains(QLatin1String("main() thread")))
        threadComplaint = true;
    std::fprintf(stderr, "%s\n", qUtf8Printable(message));
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fputs("usage: preload_child <folder holding app.so>\n", stderr);
        return 2;
    }
    qInstallMessageHandler(passOn);
    const QString folder = QString::fromLocal8Bit(argv[1]);
    AppLibrary::preload(folder).join();

    QApplication application(argc, argv);
    if (threadComplaint)
        return 3;
    AppLibrary library;
    if (!library.load(folder)) {
        std::fprintf(stderr, "preload_child: %s\n", qUtf8Printable(library.errorString()));
        return 2;
    }
    return threadComplaint ? 3 : 0;
}
