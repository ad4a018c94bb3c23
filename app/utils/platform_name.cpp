/*
 * The name is picked at compile time; anything but Windows or macOS gives "Linux".
 */
#include "app/utils/platform_name.h"

QString platformName()
{
#if defined(Q_OS_WIN)
    return QStringLiteral("Windows");
#elif defined(Q_OS_MACOS)
    return QStringLiteral("macOS");
#else
    return QStringLiteral("Linux");
#endif
}

QString platformLogName()
{
    return platformName().toLower();
}
