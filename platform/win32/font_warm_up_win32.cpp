// Windows: the system's font service is already running; there is nothing to load ahead.
#include "platform/font_warm_up.h"

namespace platform {

std::unique_ptr<FontWarmUp> startFontWarmUp()
{
    return std::make_unique<FontWarmUp>();
}

} // namespace platform
