#include "app/presentation/navigation/screen_routes.h"

namespace ScreenRoutes {

Factory& homeDecider()
{
    static Factory factory; // the start router joins here
    return factory;
}

Factory& loginScreen()
{
    static Factory factory; // the login screen joins here
    return factory;
}

Factory& registerScreen()
{
    static Factory factory; // merchant sign-up joins here
    return factory;
}

} // namespace ScreenRoutes
