#include "app/presentation/navigation/screen_routes.h"

#include "app/presentation/screens/auth/login_screen.h"

namespace ScreenRoutes {

Factory& homeDecider()
{
    static Factory factory; // the start router joins here
    return factory;
}

Factory& loginScreen()
{
    static Factory factory = [] { return static_cast<QWidget*>(new LoginScreen); };
    return factory;
}

Factory& registerScreen()
{
    static Factory factory; // merchant sign-up joins here
    return factory;
}

} // namespace ScreenRoutes
