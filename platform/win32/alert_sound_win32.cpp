// The system's warning sound and the tone from the OS API: no process is started. Beep() blocks
// for the tone's length, so it runs on a worker thread of its own.
#include "platform/alert_sound.h"

#include <windows.h>

#include <thread>

namespace platform {
namespace {

class WindowsAlertSound final : public AlertSound {
public:
    void systemAlert() override { MessageBeep(MB_ICONWARNING); }

    void tone(int frequencyHz, std::chrono::milliseconds length) override
    {
        const DWORD frequency = DWORD(frequencyHz);
        const DWORD duration = DWORD(length.count());
        std::thread([frequency, duration] { Beep(frequency, duration); }).detach();
    }

    bool usesSystemBeeps() const override { return true; }
};

} // namespace

std::shared_ptr<AlertSound> createNativeAlertSound()
{
    return std::make_shared<WindowsAlertSound>();
}

} // namespace platform
