#pragma once

// Recording stand-ins for the sound and wake facilities of the platform layer: they make no
// sound and answer nothing, and remember every call with the time of the test's clock.

#include "platform/alert_sound.h"
#include "platform/audio_player.h"
#include "platform/wake_channel.h"
#include "support/manual_clock.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <chrono>
#include <memory>

class RecordingAlertSound final : public platform::AlertSound {
public:
    explicit RecordingAlertSound(ManualClock& clock) : m_clock(clock) {}

    struct Tone {
        int frequencyHz;
        std::chrono::milliseconds length;
    };
    QList<std::chrono::milliseconds> alerts; // when the system alert sounded
    QList<Tone> tones;
    bool systemBeeps = false; // as on Windows

    void systemAlert() override { alerts << m_clock.now(); }
    void tone(int frequencyHz, std::chrono::milliseconds length) override { tones << Tone{frequencyHz, length}; }
    bool usesSystemBeeps() const override { return systemBeeps; }

private:
    ManualClock& m_clock;
};

class RecordingAudioPlayer final : public platform::AudioPlayer {
public:
    QStringList played;
    int stops = 0;

    void play(const QString& resourcePath) override { played << resourcePath; }
    void stop() override { ++stops; }
};

// A wake channel as on a PC: every call fails at once (answered = true makes it answer).
class RecordingWakeChannel final : public platform::WakeChannel {
public:
    QStringList calls;
    bool answered = false;

    QCoro::Task<> invokeMethod(QString method) override
    {
        calls << method;
        if (!answered)
            throw platform::WakeChannelError("No implementation found for method " + method.toStdString());
        co_return;
    }
};
