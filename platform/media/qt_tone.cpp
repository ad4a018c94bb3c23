// The tone as generated samples through a QAudioSink.
#include "platform/media/qt_tone.h"

#include <QAudioSink>
#include <QBuffer>
#include <QMediaDevices>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace platform::media {
namespace {

// Samples of a sine tone in the device's format, with 5 ms ramps so that it does not click.
QByteArray toneSamples(const QAudioFormat& format, int frequencyHz, std::chrono::milliseconds length)
{
    const int rate = format.sampleRate();
    const int channels = format.channelCount();
    const int frames = int(qint64(rate) * length.count() / 1000);
    const int ramp = std::max(1, rate / 200);
    QByteArray data(qsizetype(frames) * format.bytesPerFrame(), '\0');
    char* out = data.data();
    for (int i = 0; i < frames; ++i) {
        const double envelope = std::min({1.0, double(i) / ramp, double(frames - 1 - i) / ramp});
        const double value = 0.4 * envelope * std::sin(2 * std::numbers::pi * frequencyHz * i / rate);
        for (int c = 0; c < channels; ++c) {
            switch (format.sampleFormat()) {
            case QAudioFormat::UInt8: *reinterpret_cast<quint8*>(out) = quint8(128 + value * 127); break;
            case QAudioFormat::Int16: *reinterpret_cast<qint16*>(out) = qint16(value * 32767); break;
            case QAudioFormat::Int32: *reinterpret_cast<qint32*>(out) = qint32(value * 2147483647.0); break;
            case QAudioFormat::Float: *reinterpret_cast<float*>(out) = float(value); break;
            default: break;
            }
            out += format.bytesPerSample();
        }
    }
    return data;
}

} // namespace

void playQtTone(int frequencyHz, std::chrono::milliseconds length)
{
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull())
        return;
    const QAudioFormat format = device.preferredFormat();
    // The sink and its buffer go once the tone has played out (or failed).
    auto* sink = new QAudioSink(device, format);
    auto* buffer = new QBuffer(sink);
    buffer->setData(toneSamples(format, frequencyHz, length));
    buffer->open(QIODevice::ReadOnly);
    QObject::connect(sink, &QAudioSink::stateChanged, sink, [sink](QAudio::State state) {
        if (state == QAudio::IdleState || state == QAudio::StoppedState)
            sink->deleteLater();
    });
    sink->start(buffer);
}

} // namespace platform::media
