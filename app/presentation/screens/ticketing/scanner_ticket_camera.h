#pragma once

#include "app/presentation/screens/ticketing/ticket_camera.h"

#include <QPointer>

#include <memory>

class CameraPreview;
class CameraScanner;

// The entrance check's camera on the scanner pages' camera scanner: its picture (without the
// scanner pages' overlay: the entrance check draws its own), the QR codes read inside the scan
// window, start, stop, torch and camera switch.
class ScannerTicketCamera final : public TicketCamera {
    Q_OBJECT
public:
    explicit ScannerTicketCamera(std::unique_ptr<CameraScanner> scanner);
    ~ScannerTicketCamera() override;
    // The device's camera; none where there is no camera (the entrance check then says so).
    static std::unique_ptr<TicketCamera> create();

    QWidget* takeView() override;
    bool isInitialized() const override;
    bool isRunning() const override;
    QString error() const override;
    void start() override;
    void stop() override;
    void toggleTorch() override;
    void switchCamera() override;
    void setScanWindow(const QRect& window) override;

private:
    std::unique_ptr<CameraScanner> m_scanner;
    QPointer<CameraPreview> m_view;
    bool m_viewTaken = false;
};
