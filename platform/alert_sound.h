#pragma once

#include <chrono>
#include <memory>

namespace platform {

// The order desk's alert: the system's alert sound and a short tone. Both return at once (the
// tone plays on its own) and never fail: a device that cannot sound stays silent. Where there is
// no audio output at all, the first call logs it once and every call does nothing.
class AlertSound {
public:
    virtual ~AlertSound() = default;
    // The system's alert sound (the one a warning box makes).
    virtual void systemAlert() = 0;
    // A sine tone of this pitch and length.
    virtual void tone(int frequencyHz, std::chrono::milliseconds length) = 0;
    // Whether both sounds are the OS's own beeps rather than a tone played through a media
    // player (Windows).
    virtual bool usesSystemBeeps() const { return false; }
};

// Windows: MessageBeep and Beep, the latter on a worker thread (it blocks for the tone's
// length). Linux: QApplication::beep() and the tone through the media library (Qt Multimedia).
std::shared_ptr<AlertSound> createAlertSound();

} // namespace platform
