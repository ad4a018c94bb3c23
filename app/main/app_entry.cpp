#include "app/main/app_entry.h"

#include <QWidget>

extern "C" int merchantAppMain(QWidget* hostWindow, int argc, const char* const* argv)
{
    Q_UNUSED(argc);
    Q_UNUSED(argv);
    if (!hostWindow)
        return 1;
    return 0;
}
