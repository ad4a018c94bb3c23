// Linux: the window manager draws title bars in its own theme; there is no setting to follow.
#include "platform/title_bar_theme.h"

namespace platform {

bool applySystemTitleBarTheme(WId)
{
    return false;
}

bool isSystemColoursChangedMessage(const QByteArray&, void*)
{
    return false;
}

} // namespace platform
