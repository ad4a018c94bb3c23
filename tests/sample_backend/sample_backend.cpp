// The local test backend serving the sample shop, as a program, so that the application can be
// tried without a backend of its own (scripts/run.sh starts it when none is configured):
//
//   sample_backend <settings file>
//
// writes the application's settings file that points at this backend (give it to the
// application through MERCHANT_CONFIG), prints "ready" on standard output, and serves on
// loopback until it is ended. Each request received is written to standard error, marked
// "(no route)" when the shop has nothing to answer it with (a 404).
#include "support/sample_shop.h"
#include "support/test_backend.h"

#include "app/config/app_settings.h"

#include <QCoreApplication>
#include <QSaveFile>

#include <cstdio>
#include <exception>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: sample_backend <settings file to write>\n");
        return 2;
    }
    try {
        AppSettings::setCurrent(AppSettings{}); // the routes fill in the host overrides
        TestBackend backend;
        SampleShop::serve(backend);
        std::size_t logged = 0;
        QObject::connect(&backend, &TestBackend::routeFinished, &backend, [&backend, &logged] {
            for (; logged < backend.requests().size(); ++logged) {
                const RecordedRequest& request = backend.requests()[logged];
                std::fprintf(stderr, "%s %s%s\n", request.method.constData(), qPrintable(request.address),
                             backend.hasRoute(request) ? "" : " (no route)");
            }
        });

        QSaveFile file(QString::fromLocal8Bit(argv[1]));
        const std::string text = SampleShop::applicationSettings().dump(2) + "\n";
        if (!file.open(QIODevice::WriteOnly) || file.write(text.data(), qint64(text.size())) != qint64(text.size())
            || !file.commit()) {
            std::fprintf(stderr, "sample_backend: cannot write %s: %s\n", argv[1], qPrintable(file.errorString()));
            return 1;
        }
        std::printf("ready\n");
        std::fflush(stdout);
        return app.exec();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "sample_backend: %s\n", error.what());
        return 1;
    }
}
