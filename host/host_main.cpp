/*
 * Runs the start in a fixed order: process settings, background loading, the Qt application, the
 * single-instance check, then the window and the event loop. The font warm-up and the library
 * preload begin before the Qt application is constructed, and both are wound up before the
 * instance check.
 */
#include "host/host_main.h"

#include "host/app_library.h"
#include "host/first_frame_probe.h"
#include "host/host_application.h"
#include "host/host_window.h"
#include "host/program_identity.h"
#include "host/running_instance.h"
#include "platform/com_apartment.h"
#include "platform/console.h"
#include "platform/dpi_awareness.h"
#include "platform/font_warm_up.h"

#include <cstdio>
#include <memory>

int runHost(int& argc, char** argv, std::vector<std::string> entryArguments)
{
    platform::attachDiagnosticConsole();
    // Declared ahead of the application and the window, so it is destroyed after them.
    platform::ComApartment com;
    platform::enableDpiAwareness();
    // While the Qt application connects to the display, fonts and the application library get
    // ready on the side.
    std::unique_ptr<platform::FontWarmUp> fonts = platform::startFontWarmUp();
    const QString dataDirectory = AppLibrary::defaultDirectory();
    std::thread library = AppLibrary::preload(dataDirectory);

    HostApplication application(argc, argv);
    // Must precede defaultFolder(), whose settings path is built from these names.
    applyProgramIdentity();
    QGuiApplication::setQuitOnLastWindowClosed(false); // the host window decides when to quit
    fonts.reset();
    // Joined before any return, since destroying a joinable std::thread terminates the process;
    // load(), reached through window.open(), also needs the worker done.
    library.join();

    // A second start brings the running copy to the front and ends.
    const QString instanceFolder = RunningInstance::defaultFolder();
    std::unique_ptr<RunningInstance> instance = RunningInstance::claim(instanceFolder);
    if (!instance) {
        const bool shown = RunningInstance::askToShow(instanceFolder);
        std::fprintf(stderr, "merchant: already running%s\n", shown ? "; its window was brought to the front" : "");
        return 0;
    }

    HostWindow window(std::move(entryArguments), dataDirectory);
    installFirstFrameProbe(&window);
    if (!window.open(QStringLiteral("Brivo Dezidu"), QPoint(10, 10), QSize(1280, 720))) {
        std::fprintf(stderr, "merchant: cannot start: %s\n", qUtf8Printable(window.errorString()));
        return 1;
    }
    window.setQuitWhenClosed(true);
    // The window is the connection's context and is destroyed before instance, so the lambda
    // cannot run on a window that is gone.
    QObject::connect(instance.get(), &RunningInstance::showRequested, &window, [&window] {
        window.bringToFront();
        std::printf("merchant: another start brought this window to the front\n");
        std::fflush(stdout);
    });
    return application.exec();
}
