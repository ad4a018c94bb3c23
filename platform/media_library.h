#pragma once

#include "platform/audio_player.h"

#include <QImage>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>

// Sounds and the camera go through Qt Multimedia, which brings a dozen audio libraries with it.
// So that they are not loaded with the program, they live in a library of their own, "media",
// beside the library that uses them (data/media.so, data/media.dll on Windows), loaded at the
// first sound or camera. Only the plain interfaces below cross between the two.
namespace platform {

// One camera of the device, pictures delivered through callbacks.
class CameraDevice {
public:
    enum class Torch { automatic, off, on, unavailable };
    struct Callbacks {
        // A picture, called on the thread that delivers the frame (not the UI thread).
        std::function<void(const QImage& frame)> frameArrived;
        // The camera failed; `refused` when the system denied access to it.
        std::function<void(bool refused, const QString& detail)> failed;
        // Running, torch or camera changed.
        std::function<void()> stateChanged;
    };

    virtual ~CameraDevice() = default;
    virtual bool isAvailable() const = 0;
    // False when the camera refused at once.
    virtual bool start() = 0;
    virtual void stop() = 0;
    virtual bool isRunning() const = 0;
    virtual int cameraCount() const = 0;
    virtual bool isFrontFacing() const = 0;
    virtual void switchCamera() = 0;
    virtual Torch torch() const = 0;
    virtual void toggleTorch() = 0;
};

// What the media library offers. Called on the UI thread.
class MediaFacilities {
public:
    virtual ~MediaFacilities() = default;
    virtual bool hasAudioOutput() const = 0;
    // Plays a sound file or a Qt resource (":/...") through the default output.
    virtual std::unique_ptr<AudioPlayer> createAudioPlayer() const = 0;
    // A sine tone of this pitch and length on the default output; returns at once.
    virtual void playTone(int frequencyHz, std::chrono::milliseconds length) const = 0;
    // The default camera (isAvailable() false when the device has none).
    virtual std::unique_ptr<CameraDevice> createCamera(CameraDevice::Callbacks callbacks) const = 0;
};

// The media library's one entry, by this name; it answers nullptr to another interface version.
constexpr int mediaInterfaceVersion = 1;
constexpr const char* mediaEntryName = "merchant_media_facilities";
using MediaEntryFunction = const MediaFacilities* (*)(int interfaceVersion);

// The media library's facilities, loaded at the first call. nullptr, with the reason logged
// once, when the library is missing or does not offer this interface: then every sound stays
// silent and there is no camera.
const MediaFacilities* mediaFacilities();

// The media library's file beside the file that holds this code.
QString mediaLibraryPath();
// Loads the media library at path, each call anew: mediaFacilities() uses it once.
const MediaFacilities* loadMediaLibrary(const QString& path);

} // namespace platform
