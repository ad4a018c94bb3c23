// Linux: fontconfig parses its configuration and maps its caches on the first call, a few
// milliseconds that would otherwise fall on the first frame.
#include "platform/font_warm_up.h"

#include <fontconfig/fontconfig.h>

#include <thread>

namespace platform {
namespace {

class FontconfigWarmUp final : public FontWarmUp {
public:
    FontconfigWarmUp() : m_worker([] { FcInit(); }) {}
    ~FontconfigWarmUp() override { m_worker.join(); }

private:
    std::thread m_worker;
};

} // namespace

std::unique_ptr<FontWarmUp> startFontWarmUp()
{
    return std::make_unique<FontconfigWarmUp>();
}

} // namespace platform
