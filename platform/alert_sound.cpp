// The alert sound of every OS: the OS's own sound, silent where there is no audio output.
#include "platform/alert_sound.h"

#include "platform/audio_output.h"

namespace platform {

// The OS's own implementation (linux/, win32/).
std::shared_ptr<AlertSound> createNativeAlertSound();

namespace {

class GuardedAlertSound final : public AlertSound {
public:
    explicit GuardedAlertSound(std::shared_ptr<AlertSound> native) : m_native(std::move(native)) {}

    void systemAlert() override
    {
        if (detail::audioOutputAvailable("alert sound"))
            m_native->systemAlert();
    }
    void tone(int frequencyHz, std::chrono::milliseconds length) override
    {
        if (detail::audioOutputAvailable("alert sound"))
            m_native->tone(frequencyHz, length);
    }
    bool usesSystemBeeps() const override { return m_native->usesSystemBeeps(); }

private:
    std::shared_ptr<AlertSound> m_native;
};

} // namespace

std::shared_ptr<AlertSound> createAlertSound()
{
    return std::make_shared<GuardedAlertSound>(createNativeAlertSound());
}

} // namespace platform
