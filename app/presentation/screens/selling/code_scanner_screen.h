#pragma once

#include "app/services/scanner/barcode_decoder.h"
#include "app/utils/enums.h"
#include "platform/terminal_channel.h"

#include <QList>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

class CameraPreview;
class CameraScanner;
class Clock;
class ProductModel;
class QLabel;
class QStackedWidget;

// The code scanner page ("Scanner" / "Scan") on black. With a camera: the picture with the scan
// window (a 270 square 70 above the page's centre, the only place codes are read) and the bottom
// bar (torch, camera switch, latest code, start/stop); the camera runs while the application is
// active. On a handheld terminal of the wiseeasy family the built-in scanner takes the camera's
// place ("Scannez quelque chose !"), and the page holds the terminal's scans until it goes.
// For PosScanType::product a code of a catalogue product closes the page with the code as its
// result (the selling screen puts it in the cart through its one scan path, container choice
// included), or the page tells "Aucun produit trouvé." (with a beep from the camera) and stays;
// for PosScanType::fidelityCard the first code read closes the page and is its result. One code
// is handled at a time; once closing, none. Without a camera the error panel says so.
class CodeScannerScreen : public QWidget {
    Q_OBJECT
public:
    static inline const QString kBeep = QStringLiteral("beep");

    explicit CodeScannerScreen(PosScanType scanType, QWidget* parent = nullptr);
    CodeScannerScreen(PosScanType scanType, Clock& clock, QWidget* parent = nullptr);
    ~CodeScannerScreen() override;

    // Pushes the page over context's navigator and gives the code read, or none (left without a
    // code).
    static QCoro::Task<std::optional<QString>> scan(QWidget* context, PosScanType scanType);
    // Puts the page and its camera behind the seams that open them: the payment dialogs'
    // loyalty-card scanner and the entrance check's camera.
    static void install();

    // A capture of the camera, the first code counts.
    void _handleBarcode(const QList<ScannedCode>& capture);
    // A code of the terminal's built-in scanner.
    void _handleNativeBarcode(const QString& code);
    // Stops the scanner and leaves the page after the current frame, with result if given.
    void _closeScanner(const std::optional<QString>& result = std::nullopt);

    bool isBusy() const { return m_busy; }
    bool isClosing() const { return m_closing; }
    bool usesNativeScanner() const { return m_useNativeScanner; }
    // None in terminal mode.
    CameraScanner* scanner() const { return m_scanner.get(); }
    CameraPreview* preview() const { return m_preview; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void buildCamera(QWidget* body);
    void buildTerminal(QWidget* body);
    void showCameraState();
    void placeScanWindow();
    void applicationStateChanged(Qt::ApplicationState state);
    void _startNativeScanner();
    // The steps shared by both scanners once a code is there; busy is set.
    void handleCode(const QString& code, bool fromCamera);
    void retranslate();

    PosScanType m_scanType;
    Clock& m_clock;
    const bool m_useNativeScanner;
    bool m_busy = false;
    bool m_closing = false;
    bool m_toldPermission = false;
    std::unique_ptr<CameraScanner> m_scanner;
    std::shared_ptr<platform::TerminalChannel> m_channel;
    platform::TerminalChannel::CallHandler m_previousHandler;

    QLabel* m_title = nullptr;
    QLabel* m_terminalText = nullptr;
    QStackedWidget* m_cameraArea = nullptr;
    CameraPreview* m_preview = nullptr;
    QWidget* m_error = nullptr;
};
