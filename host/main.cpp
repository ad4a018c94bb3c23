// The merchant host: creates the Qt application and the host window, starts the application
// library inside it and runs the event loop.
#include "app/main/app_entry.h"

#include <QApplication>
#include <QMainWindow>

#include <vector>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("merchant"));
    QApplication::setOrganizationName(QStringLiteral("merchant"));

    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Brivo Dezidu"));
    window.resize(1280, 720);

    std::vector<QByteArray> utf8Args;
    for (const QString& arg : QApplication::arguments().mid(1))
        utf8Args.push_back(arg.toUtf8());
    std::vector<const char*> args;
    for (const QByteArray& arg : utf8Args)
        args.push_back(arg.constData());
    if (const int status = merchantAppMain(&window, int(args.size()), args.data()); status != 0)
        return status;

    window.showMaximized();
    return QApplication::exec();
}
