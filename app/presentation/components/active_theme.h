#pragma once

#include "app/config/app_themes.h"

// The theme the root view applied last (the day theme of the brand colour before that), for
// components that need a colour role the palette does not carry.
const AppTheme& activeTheme();
void setActiveTheme(const AppTheme& theme);
