#pragma once

#include <QObject>
#include <QRect>
#include <QString>

#include <functional>
#include <memory>

class QWidget;

// One code the camera read inside the scan window: its raw text, and whether it is plain text
// (not a web address, a contact, a Wi-Fi network, a place...).
struct CameraRead {
    QString rawValue;
    bool isText = true;
};

// The camera of the entrance check as QrCodeScannerScreen drives it: its picture, start and
// stop, the torch and the camera switch, and the QR codes it reads inside the scan window. The
// camera facility installs itself through factory(); without one (a PC without camera), or when
// the camera refuses, the screen shows the camera error in place of the picture and codes are
// typed, or entered by a reader that types into the field.
class TicketCamera : public QObject {
    Q_OBJECT
public:
    using Factory = std::function<std::unique_ptr<TicketCamera>()>;
    // Unset: no camera.
    static Factory& factory();

    // Whether a read's raw value is plain text: not a web address, mail, phone, message, contact,
    // Wi-Fi, place or calendar entry.
    static bool isPlainText(const QString& rawValue);

    // The picture, made once and owned by the camera's caller once taken.
    virtual QWidget* takeView() = 0;
    virtual bool isInitialized() const = 0;
    virtual bool isRunning() const = 0;
    // Empty while the camera works.
    virtual QString error() const = 0;
    virtual void start() = 0;
    virtual void stop() = 0;
    virtual void toggleTorch() {}
    virtual void switchCamera() {}
    // The part of the picture, in the view's coordinates, where codes are read.
    virtual void setScanWindow(const QRect& window) { (void)window; }

signals:
    void stateChanged();
    void codeRead(const CameraRead& read);
};
