#include "app/presentation/navigation/screen_routes.h"

#include "app/presentation/screens/auth/home_decider.h"
#include "app/presentation/screens/auth/login_screen.h"
#include "app/presentation/screens/auth/register_screen.h"
#include "app/presentation/screens/catalogue/tpe_management_screen.h"

namespace ScreenRoutes {

Factory& homeDecider()
{
    static Factory factory = [] { return new HomeDecider; };
    return factory;
}

Factory& loginScreen()
{
    static Factory factory = [] { return static_cast<QWidget*>(new LoginScreen); };
    return factory;
}

MessageFactory& loginScreenWithMessage()
{
    static MessageFactory factory = [](const QString& message) {
        LoginScreen::Inputs inputs;
        inputs.message = message;
        return static_cast<QWidget*>(new LoginScreen(inputs));
    };
    return factory;
}

Factory& sessionRenewalScreen()
{
    static Factory factory = [] {
        auto* screen = new LoginScreen;
        screen->renewSession();
        return static_cast<QWidget*>(screen);
    };
    return factory;
}

Factory& registerScreen()
{
    static Factory factory = [] { return new RegisterScreen; };
    return factory;
}

Factory& tpeManagementScreen()
{
    static Factory factory = [] { return new TpeManagementScreen; };
    return factory;
}

QWidget* signInScreen()
{
    if (const Factory& login = loginScreen())
        return login();
    return new LoginScreen;
}

} // namespace ScreenRoutes
