#pragma once

#include "app/data/models/ticketing/scan_ticket_response_model.h"
#include "app/presentation/screens/ticketing/ticket_camera.h"
#include "app/presentation/state/app_owners.h"
#include "app/presentation/state/merchant_state.h"
#include "app/utils/clock.h"
#include "platform/audio_player.h"

#include <QColor>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

class MerchantBloc;
class QLabel;
class QLineEdit;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;
class WriteAction;

// The entrance check of event merchants, second tab of the main screen: a ticket code read by
// the camera (a beep and a validate button when it holds "tessaly-") or typed into the field
// (pre-filled with "TESSALY-") is sent to the backend for validation. A validation shows in
// green for 30 s and sets the field back; a refusal or failure shows in the message bar. The
// camera stops 1.5 s after a verification starts and starts again 2.5 s after a validation, and
// follows the application going to the background and back. Without a camera its error shows in
// place of the picture and the field works alone. Both validate buttons wait for the answer
// before a second verification can be sent. A check-in whose answer was lost holds its ticket:
// the typed code's button is not offered again while it is checked, and once it is found done
// (here or by a later look-up) the field is set back.
class QrCodeScannerScreen : public QWidget {
    Q_OBJECT
public:
    static inline const QString kPrefix = QStringLiteral("TESSALY-");
    static inline const QString kBeep = QStringLiteral(":/assets/sounds/beep.wav");

    explicit QrCodeScannerScreen(const AppOwners& owners, QWidget* parent = nullptr);
    // The camera comes from TicketCamera::factory() (none when unset).
    QrCodeScannerScreen(const AppOwners& owners, Clock& clock, std::unique_ptr<platform::AudioPlayer> player, QWidget* parent = nullptr);
    ~QrCodeScannerScreen() override;

    // The lines under a validation's message: "Tickets: ", the price, the first validation and
    // the count, each only when the answer has it.
    static QString resultDetails(const ScanTicketResponseModel& answer, const QString& language);
    static bool holdsPrefix(const QString& code) { return code.toLower().contains(QStringLiteral("tessaly-")); }

    TicketCamera* camera() const { return m_camera.get(); }
    bool isVerifying() const { return m_verifying; }

protected:
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void build();
    // The camera, made when the screen is first shown: the main screen makes every tab of the
    // module at once, and the camera facility (its media framework) is not started for a tab
    // that is never opened.
    void makeCamera();
    // The scan window over the picture, centred a little above the middle of the screen.
    void placeScanWindow();
    void onState(const MerchantStatePtr& state);
    void redraw();
    void retranslate();
    void applicationStateChanged(Qt::ApplicationState state);
    void _startScanner();
    void _stopScanner();
    void _handleBarcode(const CameraRead& read);
    void _formatData();
    void validateTyped();
    void send(const QString& reference);
    // A check-in whose reply was lost may have been recorded: the validated tickets tell before
    // the merchant is asked to try again.
    void showValidation(const ScanTicketResponseModel& answer);
    // The field back to its start once the ticket typed is checked in.
    void clearCode();
    // A banner over the gate's screen for 30 s, until its OK: a ticket let in (green) or not (red).
    void showGateBanner(const QString& text, const QColor& background, const QString& objectName);
    QCoro::Task<> stopLater();
    QCoro::Task<> startLater();

    Clock& m_clock;
    std::unique_ptr<platform::AudioPlayer> m_player;
    std::unique_ptr<TicketCamera> m_camera;
    bool m_cameraMade = false;
    MerchantBloc* m_bloc = nullptr;
    std::optional<CameraRead> m_lastRead;
    bool m_isTicket = false;
    bool m_verifying = false;
    QString m_sentReference; // the reference of the check-in sent last
    WriteAction* m_write = nullptr; // the check-in of the code in the field (or of the one scanned)

    QLabel* m_title = nullptr;
    QLineEdit* m_field = nullptr;
    QToolButton* m_validateTyped = nullptr;
    QStackedWidget* m_cameraArea = nullptr;
    QVBoxLayout* m_cameraLayout = nullptr;
    QWidget* m_cameraView = nullptr;
    QWidget* m_overlay = nullptr;
    QLabel* m_cameraError = nullptr;
    QToolButton* m_torch = nullptr;
    QToolButton* m_switch = nullptr;
    QLabel* m_lastReadLabel = nullptr;
    QToolButton* m_startStop = nullptr;
    QToolButton* m_validateScan = nullptr;
    QWidget* m_validateSpace = nullptr;
};
