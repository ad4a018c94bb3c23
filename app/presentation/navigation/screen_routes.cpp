/*
 * Keeps one factory per route in a function-local static, built on the first call and handed out
 * by reference, so a factory assigned through that reference is the one later callers get. Each
 * one starts out set to a lambda that makes its screen from the owners of the opener.
 */
#include "app/presentation/navigation/screen_routes.h"

#include "app/presentation/screens/auth/home_decider.h"
#include "app/presentation/screens/auth/login_screen.h"
#include "app/presentation/screens/auth/register_screen.h"
#include "app/presentation/screens/catalogue/tpe_management_screen.h"

namespace ScreenRoutes {

Factory& homeDecider()
{
    static Factory factory = [](const AppOwners& owners) { return new HomeDecider(owners); };
    return factory;
}

Factory& loginScreen()
{
    static Factory factory = [](const AppOwners& owners) { return static_cast<QWidget*>(new LoginScreen(owners)); };
    return factory;
}

MessageFactory& loginScreenWithMessage()
{
    static MessageFactory factory = [](const AppOwners& owners, const QString& message) {
        LoginScreen::Inputs inputs;
        inputs.message = message;
        return static_cast<QWidget*>(new LoginScreen(owners, inputs));
    };
    return factory;
}

Factory& sessionRenewalScreen()
{
    // renewSession() is called before the screen is returned, so the opener never gets it in its
    // ordinary sign-in state.
    static Factory factory = [](const AppOwners& owners) {
        auto* screen = new LoginScreen(owners);
        screen->renewSession();
        return static_cast<QWidget*>(screen);
    };
    return factory;
}

Factory& registerScreen()
{
    static Factory factory = [](const AppOwners& owners) { return new RegisterScreen(owners); };
    return factory;
}

Factory& tpeManagementScreen()
{
    static Factory factory = [](const AppOwners& owners) { return new TpeManagementScreen(owners); };
    return factory;
}

QWidget* signInScreen(const AppOwners& owners)
{
    // An emptied std::function tests false here and would throw if called, so the login screen is
    // then built directly.
    if (const Factory& login = loginScreen())
        return login(owners);
    return new LoginScreen(owners);
}

} // namespace ScreenRoutes
