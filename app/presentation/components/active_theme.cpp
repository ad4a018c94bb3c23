/*
 * Keeps one theme for the whole application in a function-local static, built on first use.
 */
#include "app/presentation/components/active_theme.h"

#include "app/config/app_colors.h"

namespace {

AppTheme& stored()
{
    static AppTheme theme = AppThemes::day(appColor);
    return theme;
}

} // namespace

const AppTheme& activeTheme()
{
    return stored();
}

void setActiveTheme(const AppTheme& theme)
{
    stored() = theme;
}
