#pragma once

#include "app/presentation/state/app_owners.h"

#include <QString>

#include <functional>

class QWidget;

// Screens that are opened from places built before them: the start router shown first when a
// session was restored, and the sign-in and sign-up screens the welcome screen opens. Each is
// set in screen_routes.cpp once its screen exists; an unset route opens nothing. A route makes its
// screen with the owners the screen that opens it hands on.
namespace ScreenRoutes {

using Factory = std::function<QWidget*(const AppOwners& owners)>;
// A screen opened with a message it shows once it is up.
using MessageFactory = std::function<QWidget*(const AppOwners& owners, const QString& message)>;

Factory& homeDecider();
Factory& loginScreen();
Factory& registerScreen();
// The login screen showing a message (the end of sign-up).
MessageFactory& loginScreenWithMessage();
// The terminal-user management screen ("Gestion des TPE" on the account screen).
Factory& tpeManagementScreen();

// A fresh login screen, through its route.
QWidget* signInScreen(const AppOwners& owners);

// The sign-in opened over the merchant's pages when the backend refused the session (a 401): a
// sign-in of the same user takes it off again with sessionRenewed as its result, so that the
// merchant is back where they were; any other sign-in replaces every page.
Factory& sessionRenewalScreen();
inline constexpr const char* sessionRenewed = "sessionRenewed";

} // namespace ScreenRoutes
