// A stand-in for the application library, loaded by the real merchant program in the host
// tests. It records the arguments it receives and behaves as MERCHANT_PROBE_MODE says:
//   "close"  : shows a page, then closes the window once it is on screen (the program ends);
//   "refuse" : refuses to start (the program must end with 1);
//   "defer"  : hands its page to the window on the next turn of the event loop;
//   otherwise: shows a page at once and stays.
// The arguments go to the file named by MERCHANT_PROBE_OUTPUT: the count, then one line per
// argument in hexadecimal, so that the exact bytes can be compared. The application version the
// program set goes to the file named by MERCHANT_PROBE_VERSION_OUTPUT.
#include "app/main/app_entry.h"
#include "app/main/app_host.h"

#include <QCoreApplication>
#include <QFile>
#include <QLabel>
#include <QTimer>

namespace {

void recordArguments(int argc, const char* const* argv)
{
    QFile out(qEnvironmentVariable("MERCHANT_PROBE_OUTPUT"));
    if (out.fileName().isEmpty() || !out.open(QIODevice::WriteOnly))
        return;
    out.write(QByteArray::number(argc) + '\n');
    for (int i = 0; i < argc; ++i)
        out.write(QByteArray(argv[i]).toHex() + '\n');
}

void recordVersion()
{
    QFile out(qEnvironmentVariable("MERCHANT_PROBE_VERSION_OUTPUT"));
    if (out.fileName().isEmpty() || !out.open(QIODevice::WriteOnly))
        return;
    out.write(QCoreApplication::applicationVersion().toUtf8());
}

} // namespace

extern "C" Q_DECL_EXPORT int merchantAppMain(AppHost* host, int argc, const char* const* argv)
{
    recordArguments(argc, argv);
    recordVersion();
    const QByteArray mode = qgetenv("MERCHANT_PROBE_MODE");
    if (mode == "refuse")
        return 3;
    auto* page = new QLabel(QStringLiteral("probe"));
    page->setObjectName(QStringLiteral("probePage"));
    if (mode == "defer") {
        QTimer::singleShot(0, [host, page] { host->embedContent(page); });
        return 0;
    }
    host->embedContent(page);
    if (mode == "close")
        QTimer::singleShot(0, host->hostWindow(), [host] { host->hostWindow()->close(); });
    return 0;
}
