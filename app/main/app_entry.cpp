#include "app/main/app_entry.h"

#include "app/main/app_host.h"

extern "C" int merchantAppMain(AppHost* host, int argc, const char* const* argv)
{
    Q_UNUSED(argc);
    Q_UNUSED(argv);
    if (!host)
        return 1;
    return 0;
}
