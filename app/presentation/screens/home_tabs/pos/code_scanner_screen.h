#pragma once

#include "app/services/scanner/camera_frame_source.h"
#include "app/utils/enums.h"

#include <QImage>
#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

class QStackedWidget;
class ScannedBarcodeLabel;

// The code scanner page ("Scanner" / "Scan"): the camera picture with the scan window, and the
// latest code read. For PosScanType::product a code adds its catalogue product to the active
// cart (discount price as the line's amount) and closes the page, or tells "Aucun produit
// trouvé." with a beep and stays; for PosScanType::fidelityCard the first code read closes the
// page and is its result. One capture is handled at a time; once closing, none. Without a camera
// the error panel says so. The camera runs while the application is active.
//
// Open it with scan(): the payment dialogs and the cashier desk read loyalty cards through it.
class CodeScannerScreen : public QWidget {
    Q_OBJECT
public:
    explicit CodeScannerScreen(PosScanType scanType, QWidget* parent = nullptr);
    ~CodeScannerScreen() override;

    // Pushes the page over context's navigator and gives the code read (fidelityCard), or none
    // (product, or left without a code).
    static QCoro::Task<std::optional<QString>> scan(QWidget* context, PosScanType scanType);

    // A code read by the camera (its text, trimmed).
    void _handleBarcode(const QString& code);
    bool isBusy() const { return m_busy; }
    bool isClosing() const { return m_closing; }
    QWidget* cameraView() const { return m_cameraView; }
    // The scan window in the camera view's coordinates.
    QRectF scanWindow() const;

private:
    void onFrame(const QImage& frame);
    void showFailure(CameraFrameSource::Failure failure, const QString& detail);
    void _closeScanner(const std::optional<QString>& result = std::nullopt);

    PosScanType m_scanType;
    std::unique_ptr<CameraFrameSource> m_source;
    QStackedWidget* m_body;
    QWidget* m_cameraView;
    ScannedBarcodeLabel* m_label;
    QImage m_lastFrame;
    bool m_busy = false;
    bool m_closing = false;
    bool m_decoding = false;
};
