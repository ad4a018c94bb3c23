// Linux: the window manager draws title bars in its own theme, and there is no one desktop-wide
// light/dark setting to follow.
#include "platform/system_theme.h"

namespace platform {

std::optional<bool> systemUsesDarkTheme()
{
    return std::nullopt;
}

bool applySystemTitleBarTheme(WId)
{
    return false;
}

bool isSystemColoursChangedMessage(const QByteArray&, void*)
{
    return false;
}

} // namespace platform
