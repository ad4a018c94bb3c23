// Windows: the title bar follows the user's "apps use light theme" setting through the desktop
// window manager's immersive dark mode attribute.
#include "platform/system_theme.h"

#include <windows.h>
#include <dwmapi.h>

namespace platform {
namespace {

constexpr DWORD kImmersiveDarkModeAttribute = 20;
constexpr UINT kColorizationColorChangedMessage = 0x0320; // WM_DWMCOLORIZATIONCOLORCHANGED

// The user's "AppsUseLightTheme" value: 0 asks for dark applications.
std::optional<DWORD> appsUseLightTheme()
{
    DWORD value = 0;
    DWORD size = sizeof(value);
    const LSTATUS status = RegGetValueW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize",
                                        L"AppsUseLightTheme", RRF_RT_REG_DWORD, nullptr, &value, &size);
    if (status != ERROR_SUCCESS)
        return std::nullopt;
    return value;
}

} // namespace

std::optional<bool> systemUsesDarkTheme()
{
    const std::optional<DWORD> light = appsUseLightTheme();
    if (!light)
        return std::nullopt;
    return *light == 0;
}

bool applySystemTitleBarTheme(WId window)
{
    const std::optional<bool> dark = systemUsesDarkTheme();
    if (!dark)
        return false;
    const BOOL darkMode = *dark ? TRUE : FALSE;
    DwmSetWindowAttribute(reinterpret_cast<HWND>(window), kImmersiveDarkModeAttribute, &darkMode, sizeof(darkMode));
    return true;
}

bool isSystemColoursChangedMessage(const QByteArray& eventType, void* message)
{
    if (eventType != "windows_generic_MSG" || !message)
        return false;
    return static_cast<const MSG*>(message)->message == kColorizationColorChangedMessage;
}

} // namespace platform
