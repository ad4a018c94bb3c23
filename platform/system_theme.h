#pragma once

#include <QByteArray>
#include <QtGui/qwindowdefs.h>

#include <optional>

namespace platform {

// Whether the user asked the system for dark applications; nothing where the system has no
// such setting or it cannot be read.
std::optional<bool> systemUsesDarkTheme();

// Draws the window's title bar light or dark as the user's system setting for applications
// says. Where that setting cannot be read, nothing changes and the result is false.
bool applySystemTitleBarTheme(WId window);

// True when a native window message announces that the system's colours changed, so that the
// title bar should follow again. eventType and message are what QWidget::nativeEvent receives.
bool isSystemColoursChangedMessage(const QByteArray& eventType, void* message);

} // namespace platform
