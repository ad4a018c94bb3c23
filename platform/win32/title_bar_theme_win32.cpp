// Windows: the title bar follows the user's "apps use light theme" setting through the desktop
// window manager's immersive dark mode attribute.
#include "platform/title_bar_theme.h"

#include <windows.h>
#include <dwmapi.h>

namespace platform {
namespace {

constexpr DWORD kImmersiveDarkModeAttribute = 20;
constexpr UINT kColorizationColorChangedMessage = 0x0320; // WM_DWMCOLORIZATIONCOLORCHANGED

} // namespace

bool applySystemTitleBarTheme(WId window)
{
    DWORD lightTheme = 0;
    DWORD size = sizeof(lightTheme);
    const LSTATUS status = RegGetValueW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize",
                                        L"AppsUseLightTheme", RRF_RT_REG_DWORD, nullptr, &lightTheme, &size);
    if (status != ERROR_SUCCESS)
        return false;
    const BOOL dark = lightTheme == 0 ? TRUE : FALSE;
    DwmSetWindowAttribute(reinterpret_cast<HWND>(window), kImmersiveDarkModeAttribute, &dark, sizeof(dark));
    return true;
}

bool isSystemColoursChangedMessage(const QByteArray& eventType, void* message)
{
    if (eventType != "windows_generic_MSG" || !message)
        return false;
    return static_cast<const MSG*>(message)->message == kColorizationColorChangedMessage;
}

} // namespace platform
