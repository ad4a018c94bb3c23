// The smallest Qt Widgets program that opens a maximised window: the reference the start-up
// benchmark compares merchant with. It reports its first frame the same way merchant does.
#include "host/first_frame_probe.h"

#include <QApplication>
#include <QWidget>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("empty"));
    window.resize(1280, 720);
    installFirstFrameProbe(&window);
    window.showMaximized();
    return application.exec();
}
