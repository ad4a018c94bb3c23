#include "app/utils/text_helpers.h"
#include "app/config/app_themes.h"
