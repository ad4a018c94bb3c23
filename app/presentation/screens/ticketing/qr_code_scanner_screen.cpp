/*
 * Checks event tickets in, from codes read by the camera or typed into a field. A camera read only
 * stores the code and offers a validate button; that button and the typed route both end in
 * send(), which passes a VerifyTicketEvent to the bloc. The answer returns through onState(),
 * which shows the result and frees the screen for the next ticket. m_verifying spans that round
 * trip and holds further sends back. redraw() derives the widgets' state from the fields and the
 * camera, so code that changes either calls it afterwards.
 */
#include "app/presentation/screens/ticketing/qr_code_scanner_screen.h"

#include "app/config/app_localizations.h"
#include "app/config/app_texts.h"
#include "app/data/models/ticketing/verify_event_ticket_model.h"
#include "app/data/writes/ticket_check_in_write.h"
#include "app/presentation/components/custom_snack_bar.h"
#include "app/presentation/components/snack_bar.h"
#include "app/presentation/components/styled_label.h"
#include "app/presentation/components/write_action.h"
#include "app/presentation/navigation/message_host.h"
#include "app/presentation/screens/ticketing/ticketing_widgets.h"
#include "app/presentation/state/merchant_bloc.h"
#include "app/services/scanner/wedge_scan_router.h"
#include "app/utils/app_log.h"
#include "app/utils/event_dates.h"
#include "app/utils/globals.h"
#include "app/utils/unawaited.h"
#include "app/utils/num_format.h"
#include "app/data/signed_in_session.h"

#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QStackedWidget>
#include <QToolButton>

#include <algorithm>
#include <cmath>
#include <stdexcept>

using namespace std::chrono_literals;

namespace {

const QColor kBrand = QColor::fromRgba(0xFFDC5D2A);
// In logical pixels: the side of the square scan window, and how far its centre lies above the
// centre of the screen.
constexpr int kScanSide = 270;
constexpr int kScanAboveCentre = 70;

// The scan window over the camera picture: the rest darkened, the window outlined in white
// with rounded corners.
class ScanWindowOverlay : public QWidget {
public:
    explicit ScanWindowOverlay(QWidget* parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("scanWindowOverlay"));
        // The overlay covers the whole camera page, so it lets mouse events through to what lies
        // below.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    void setWindow(const QRect& window)
    {
        m_window = window;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath outside;
        outside.addRect(QRectF(rect()));
        QPainterPath window;
        window.addRoundedRect(QRectF(m_window), 15, 15);
        // Cutting the window out of the full rectangle darkens only its surroundings and leaves
        // the picture inside untouched.
        painter.fillPath(outside.subtracted(window), QColor(0, 0, 0, 128));
        painter.setPen(QPen(Qt::white, 3));
        painter.drawPath(window);
    }

private:
    QRect m_window;
};

QToolButton* barButton(const QString& objectName, const QString& glyph)
{
    auto* button = new QToolButton;
    button->setObjectName(objectName);
    button->setCursor(Qt::PointingHandCursor);
    button->setFixedSize(48, 48);
    button->setText(glyph);
    button->setStyleSheet(QStringLiteral("QToolButton { color: white; background: transparent; border: none; font-size: 24px; }"
                                         "QToolButton:disabled { color: #616161; }"));
    return button;
}

} // namespace

// Supplies the system clock and the platform's audio player; the longer constructor takes both
// from its caller.
QrCodeScannerScreen::QrCodeScannerScreen(const AppOwners& owners, QWidget* parent)
    : QrCodeScannerScreen(owners, Clock::system(), platform::createAudioPlayer(), parent)
{
}

// The clock comes in by reference and has to outlive the screen, and also the waits begun by
// stopLater() and startLater(). The player is owned here and may be null, in which case reads make
// no sound.
QrCodeScannerScreen::QrCodeScannerScreen(const AppOwners& owners, Clock& clock, std::unique_ptr<platform::AudioPlayer> player, QWidget* parent)
    : QWidget(parent), m_clock(clock), m_player(std::move(player))
{
    setObjectName(QStringLiteral("qrCodeScannerScreen"));
    m_bloc = owners.merchantBloc.get();
    // The check-in of the code in the field: held while it is checked, the field set back once it
    // is done. What it became is told by the bloc's states (this screen's own sends) and by the main
    // screen (a look-up's).
    m_write = new WriteAction(this, WriteAction::AfterDone::clearForm);
    m_write->setTell([](const QString&, MessageKind) {});
    m_write->setClear([this] { clearCode(); });
    // m_write has to exist before this: the field's textChanged handler and redraw() both call it.
    // The widgets in turn have to exist before the connections below, whose slots use them.
    build();
    if (m_bloc)
        connect(m_bloc, &MerchantBloc::stateEmitted, this, &QrCodeScannerScreen::onState);
    connect(m_write, &WriteAction::changed, this, &QrCodeScannerScreen::redraw);
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, &QrCodeScannerScreen::applicationStateChanged);
    // Runs the textChanged handler as typing would, which gives m_write its first target.
    m_field->setText(kPrefix);
    retranslate();
}

void QrCodeScannerScreen::makeCamera()
{
    // Set even when no camera comes out of it, so showEvent() tries only once.
    m_cameraMade = true;
    if (const TicketCamera::Factory& factory = TicketCamera::factory())
        m_camera = factory();
    if (!m_camera)
        return;
    connect(m_camera.get(), &TicketCamera::codeRead, this, &QrCodeScannerScreen::_handleBarcode);
    connect(m_camera.get(), &TicketCamera::stateChanged, this, &QrCodeScannerScreen::redraw);
    if ((m_cameraView = m_camera->takeView())) {
        m_cameraLayout->addWidget(m_cameraView, 1, Qt::AlignTop);
        // The view was added after the overlay and would otherwise cover it.
        m_overlay->raise();
    }
}

void QrCodeScannerScreen::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The camera is made at the first show and not in the constructor, so building the screen
    // alone does not touch the device. Later shows leave it as it is.
    if (m_cameraMade)
        return;
    makeCamera();
    _startScanner();
    // Comes after makeCamera(), because the scan window can be handed to the camera only once its
    // view exists.
    placeScanWindow();
}

QrCodeScannerScreen::~QrCodeScannerScreen()
{
    if (m_camera)
        m_camera->stop();
}

// Lays out the fixed parts from top to bottom: title, typing band, camera area and control bar.
// The camera's view joins later, when makeCamera() adds it to m_cameraLayout.
void QrCodeScannerScreen::build()
{
    setAutoFillBackground(true);
    QPalette black = palette();
    black.setColor(QPalette::Window, Qt::black);
    setPalette(black);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_title = styledLabel(QStringLiteral("scannerTitle"), 20, QFont::Bold, QColor(Qt::white), Texts::brivoDezidu());
    m_title->setAlignment(Qt::AlignCenter);
    m_title->setFixedHeight(56);
    column->addWidget(m_title);

    auto* band = new QWidget;
    band->setFixedHeight(60);
    auto* bandRow = new QHBoxLayout(band);
    bandRow->setContentsMargins(12, 6, 12, 6);
    m_field = new QLineEdit;
    m_field->setObjectName(QStringLiteral("ticketReferenceField"));
    // Made for codes: a keyboard-wedge scanner types the ticket's code here, its Enter checks it.
    WedgeScanRouter::markScanField(m_field);
    m_field->setMinimumHeight(44);
    m_field->setStyleSheet(QStringLiteral("QLineEdit { background: palette(base); color: palette(text); border: 1px solid transparent;"
                                          " border-radius: 10px; padding: 0 10px; font-size: 16px; }"
                                          "QLineEdit:focus { border: 2px solid %1; }")
                               .arg(kBrand.name()));
    connect(m_field, &QLineEdit::returnPressed, this, &QrCodeScannerScreen::validateTyped);
    connect(m_field, &QLineEdit::textChanged, this, [this](const QString& text) {
        // Each edit names the check-in that the field now stands for, so redraw() enables the
        // typed route for this ticket and not for an earlier one.
        m_write->setTarget(TicketCheckInWrite::target(VerifyEventTicketModel::forSession(text, signedInRecord()).reference));
    });
    m_validateTyped = new QToolButton;
    m_validateTyped->setObjectName(QStringLiteral("validateReferenceButton"));
    m_validateTyped->setCursor(Qt::PointingHandCursor);
    m_validateTyped->setFixedSize(48, 44);
    m_validateTyped->setText(QStringLiteral("\u2713\u2713"));
    m_validateTyped->setStyleSheet(QStringLiteral("QToolButton { background: palette(base); color: %1; border: none; border-radius: 10px;"
                                                  " font-size: 18px; font-weight: bold; }"
                                                  "QToolButton:disabled { color: #9E9E9E; }")
                                       .arg(kBrand.name()));
    connect(m_validateTyped, &QToolButton::clicked, this, &QrCodeScannerScreen::validateTyped);
    bandRow->addWidget(m_field, 1);
    bandRow->addWidget(m_validateTyped);
    column->addWidget(band);

    // Page 0 is the camera and page 1 the error; redraw() and placeScanWindow() rely on these
    // indexes, so the order of the addWidget() calls counts.
    m_cameraArea = new QStackedWidget;
    m_cameraArea->setObjectName(QStringLiteral("cameraArea"));
    auto* cameraPage = new QWidget;
    m_cameraLayout = new QVBoxLayout(cameraPage);
    m_cameraLayout->setContentsMargins(0, 0, 0, 0);
    // Kept out of the layout so that it can lie over the view; placeScanWindow() sets its
    // geometry.
    m_overlay = new ScanWindowOverlay(cameraPage);
    m_cameraArea->addWidget(cameraPage);
    auto* errorPage = new QWidget;
    errorPage->setObjectName(QStringLiteral("cameraErrorPanel"));
    auto* errorColumn = new QVBoxLayout(errorPage);
    auto* errorIcon = styledLabel(QStringLiteral("cameraErrorIcon"), 40, QFont::Normal, QColor(Qt::white), QStringLiteral("\u26A0"));
    errorIcon->setAlignment(Qt::AlignCenter);
    m_cameraError = styledLabel(QStringLiteral("cameraErrorText"), 15, QFont::Normal, QColor(Qt::white));
    m_cameraError->setAlignment(Qt::AlignCenter);
    m_cameraError->setWordWrap(true);
    errorColumn->addStretch(1);
    errorColumn->addWidget(errorIcon);
    errorColumn->addWidget(m_cameraError);
    errorColumn->addStretch(1);
    m_cameraArea->addWidget(errorPage);
    column->addWidget(m_cameraArea, 1);

    auto* bar = new QWidget;
    bar->setObjectName(QStringLiteral("scannerControlBar"));
    bar->setFixedHeight(80);
    auto* barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(8, 0, 8, 0);
    m_torch = barButton(QStringLiteral("torchButton"), QStringLiteral("\u26A1"));
    m_switch = barButton(QStringLiteral("switchCameraButton"), QStringLiteral("\u21C4"));
    m_lastReadLabel = styledLabel(QStringLiteral("lastReadLabel"), 15, QFont::Normal, QColor(Qt::white));
    m_lastReadLabel->setAlignment(Qt::AlignCenter);
    // Without an explicit minimum the label would claim the full width of its text, and a long
    // code could widen the whole bar.
    m_lastReadLabel->setMinimumWidth(20);
    m_startStop = barButton(QStringLiteral("startStopScannerButton"), QString());
    m_validateScan = barButton(QStringLiteral("validateScanButton"), QStringLiteral("\u2713\u2713"));
    // Takes the place of the validate button while that is hidden; redraw() shows one or the
    // other.
    m_validateSpace = new QWidget;
    m_validateSpace->setFixedWidth(10);
    connect(m_torch, &QToolButton::clicked, this, [this] {
        if (m_camera)
            m_camera->toggleTorch();
    });
    connect(m_switch, &QToolButton::clicked, this, [this] {
        if (m_camera)
            m_camera->switchCamera();
    });
    connect(m_startStop, &QToolButton::clicked, this, [this] {
        // The camera is asked at the press instead of a flag kept here, since the delayed stop and
        // start and the application's state also switch it.
        if (m_camera && m_camera->isRunning())
            _stopScanner();
        else
            _startScanner();
    });
    connect(m_validateScan, &QToolButton::clicked, this, &QrCodeScannerScreen::_formatData);
    barRow->addWidget(m_torch);
    barRow->addWidget(m_switch);
    barRow->addWidget(m_lastReadLabel, 1);
    barRow->addWidget(m_startStop);
    barRow->addWidget(m_validateScan);
    barRow->addWidget(m_validateSpace);
    column->addWidget(bar);
}

// Joins one line for each value the answer holds and leaves out the absent ones, so the result is
// empty when none is present. Every language but "fr" gets the English words, while the date is
// formatted with the language code as given.
QString QrCodeScannerScreen::resultDetails(const ScanTicketResponseModel& answer, const QString& language)
{
    const TextLanguage textLanguage = language == QLatin1String("fr") ? TextLanguage::french : TextLanguage::english;
    QString text;
    if (answer.ticket)
        text += Texts::tickets(textLanguage) + *answer.ticket;
    if (answer.sellingPrice)
        text += QLatin1Char('\n') + Texts::price(textLanguage) + QStringLiteral(": ") + NumFormat::fmtPrice(answer.sellingPrice->toDouble())
                + QStringLiteral(" XOF");
    if (answer.firstValidationDate)
        text += QLatin1Char('\n') + Texts::firstValidationOn(textLanguage) + QLatin1Char(' ')
                + eventDateText(*answer.firstValidationDate, QStringLiteral("yMEd"), language, QStringLiteral("jm"));
    if (answer.validationCount)
        text += QLatin1Char('\n') + Texts::numberOfValidations(textLanguage) + QLatin1Char(' ')
                + QString::number(*answer.validationCount);
    // The lines after the ticket's begin with their own line break. When the ticket is absent, the
    // text would start with an empty line, which is removed here.
    while (text.startsWith(QLatin1Char('\n')))
        text.remove(0, 1);
    return text;
}

void QrCodeScannerScreen::_startScanner()
{
    if (m_camera)
        m_camera->start();
    // Needed without a camera too: there it brings up the error page.
    redraw();
}

void QrCodeScannerScreen::_stopScanner()
{
    if (m_camera)
        m_camera->stop();
    redraw();
}

void QrCodeScannerScreen::applicationStateChanged(Qt::ApplicationState state)
{
    if (!m_camera || !m_camera->isInitialized())
        return;
    // Any state other than active stops the camera, so losing the focus to another application is
    // enough.
    if (state == Qt::ApplicationActive)
        _startScanner();
    else
        _stopScanner();
}

// Keeps the code and shows it, but sends nothing: the camera may read the same ticket many times,
// and a check-in needs the press that leads to _formatData(). A code that is not text or lacks the
// prefix is shown as well, but hides the validate button again.
void QrCodeScannerScreen::_handleBarcode(const CameraRead& read)
{
    m_lastRead = read;
    m_lastReadLabel->setText(read.rawValue);
    if (read.isText && holdsPrefix(read.rawValue)) {
        // Redraws only when the button has to appear, not for every repeated read.
        if (!m_isTicket) {
            m_isTicket = true;
            redraw();
        }
        // Sounds for each ticket read, also while the button already shows.
        if (m_player)
            m_player->play(kBeep);
        return;
    }
    m_isTicket = false;
    redraw();
}

// Sends the last code the camera read. A missing session or an empty code is thrown and caught
// within the method, so both end in the log and not in a message on the screen.
void QrCodeScannerScreen::_formatData()
{
    try {
        if (!signedInRecord())
            throw std::runtime_error("no signed-in user");
        if (!m_lastRead || m_lastRead->rawValue.isEmpty())
            throw std::runtime_error("no code read");
        send(m_lastRead->rawValue);
    } catch (const std::exception& error) {
        qCWarning(appLog).noquote() << QStringLiteral("Error while formating scanned qr code data: ") + QString::fromUtf8(error.what());
    }
    // Reached after a failure as well as a send: the button goes, and another read of a ticket has
    // to bring it back.
    m_isTicket = false;
    redraw();
}

void QrCodeScannerScreen::validateTyped()
{
    // Disabling the button does not stop the field's Enter, which also arrives here, so the flag
    // is tested again.
    if (m_verifying)
        return;
    const QString reference = m_field->text();
    // A reference without the prefix is answered on the spot and never reaches the backend.
    if (!holdsPrefix(reference)) {
        snackBar(this, Texts::invalidData());
        return;
    }
    m_field->clearFocus();
    send(reference);
}

// The common end of the camera's and the field's routes. Without a bloc, or while an answer is
// awaited, the call does nothing.
void QrCodeScannerScreen::send(const QString& reference)
{
    if (m_verifying || !m_bloc)
        return;
    // The backend counts every request as a validation: one at a time.
    m_verifying = true;
    m_sentReference = reference;
    redraw();
    // Added after m_verifying is set, because onState() clears the flag: in the other order, an
    // answer that came at once would be overwritten and the screen would stay locked.
    m_bloc->add(VerifyTicketEvent(VerifyEventTicketModel::forSession(reference, signedInRecord()), m_write->sender()));
}

// Handed to m_write as its clearing step. The camera's last read is dropped too, so a settled code
// is not sent again by the button.
void QrCodeScannerScreen::clearCode()
{
    m_lastRead.reset();
    m_isTicket = false;
    m_field->setText(kPrefix);
    redraw();
}

void QrCodeScannerScreen::onState(const MerchantStatePtr& state)
{
    // The camera stops 1.5 s after the sending began and starts again 2.5 s after a success. A
    // success after 0.4 s thus restarts it at 2.9 s, after the stop at 1.5 s; the start's delay
    // has to stay the longer one, or the stop could come last.
    if (stateAs<VerifyTicketLoadingState>(state)) {
        unawaited(stopLater());
    } else if (const auto* success = stateAs<VerifyTicketSuccessState>(state)) {
        // Released before anything is shown, so the redraw() at the end enables the buttons for
        // the next ticket.
        m_verifying = false;
        m_lastRead.reset();
        m_field->setText(kPrefix);
        showValidation(success->data);
        unawaited(startLater());
        redraw();
    } else if (const auto* failure = stateAs<VerifyTicketErrorState>(state)) {
        // Refused (the backend's words), nothing sent, or being checked: a check-in being checked
        // holds its ticket, so a second press of the same ticket sends nothing until it settles.
        m_verifying = false;
        // An absent record or an empty message gives the general wording, so the bar is never
        // blank.
        const QString message = failure->data.record && !failure->data.record->message.isEmpty()
                                    ? failure->data.record->message
                                    : Texts::somethingWentWrongPleaseTryAgain();
        // Not checked in (refused, or not sent): the holder does not go in, which the gate must
        // not miss; being checked: a passing word.
        if (failure->data.outcome == WriteOutcome::notDone)
            showGateBanner(QStringLiteral("<b>") + message.toHtmlEscaped() + QStringLiteral("</b>"), QColor::fromRgba(0xFFD32F2F),
                           QStringLiteral("ticketRefusedBar"));
        else
            snackBar(this, message);
        redraw();
    }
}

void QrCodeScannerScreen::showValidation(const ScanTicketResponseModel& answer)
{
    const QString details = resultDetails(answer, AppLocalizations::of().languageCode());
    // Banner texts are rich text: the answer's words are escaped first, so that a character such
    // as < shows as itself, and only then wrapped in the bold tags.
    QString text = QStringLiteral("<b>") + answer.message.toHtmlEscaped() + QStringLiteral("</b>");
    // Escaping comes before the line breaks are turned into tags; the other way round, those tags
    // would be escaped and shown as text.
    if (!details.isEmpty())
        text += QStringLiteral("<br>") + details.toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br>"));
    showGateBanner(text, QColor::fromRgba(0xFF4CAF50), QStringLiteral("ticketValidatedBar"));
}

// Shows a result that stays for 30 s or until it is dismissed. The text is taken as rich text, so
// callers escape what comes from outside. Without a message host nothing is shown.
void QrCodeScannerScreen::showGateBanner(const QString& text, const QColor& background, const QString& objectName)
{
    MessageHost* host = MessageHost::of(this);
    if (!host)
        return;
    CustomSnackBarSettings settings;
    settings.text = text;
    settings.backgroundColor = background;
    settings.behavior = SnackBarBehavior::floating;
    settings.duration = 30s;
    settings.dismissDirection = DismissDirection::horizontal;
    // The action can be pressed later than this call, so it holds a guarded pointer, which turns
    // null if the host has been destroyed.
    QPointer<MessageHost> owner(host);
    settings.action = SnackBarAction{QStringLiteral("OK"), [owner] {
                                         if (owner)
                                             owner->removeCurrentSnackBar();
                                     },
                                     kBrand, QColor(Qt::white)};
    // The bar on show goes first, so the latest ticket's result replaces the one before it.
    host->removeCurrentSnackBar();
    auto* bar = new CustomSnackBar(std::move(settings), this);
    bar->setObjectName(objectName);
    host->showSnackBar(bar);
}

// The screen can be destroyed during the wait, after which no member may be touched. Everything
// needed is therefore taken into locals before co_await, and the guarded pointer is tested after
// it.
QCoro::Task<> QrCodeScannerScreen::stopLater()
{
    QPointer<QrCodeScannerScreen> self(this);
    Clock& clock = m_clock;
    co_await clock.sleep(1500ms);
    if (self)
        self->_stopScanner();
}

QCoro::Task<> QrCodeScannerScreen::startLater()
{
    QPointer<QrCodeScannerScreen> self(this);
    Clock& clock = m_clock;
    co_await clock.sleep(2500ms);
    // A camera started by hand in the meantime is not started a second time.
    if (self && !(self->m_camera && self->m_camera->isRunning()))
        self->_startScanner();
}

// Recomputes every state-dependent widget from scratch, so it can be called at any time after
// build() and in any order with the setters.
void QrCodeScannerScreen::redraw()
{
    const bool hasCamera = m_camera != nullptr;
    // A missing camera is treated as an error with its own text, so both cases share the error
    // page.
    const QString error = hasCamera ? m_camera->error() : Texts::noCameraAvailableOnThisDevice();
    m_cameraArea->setCurrentIndex(error.isEmpty() ? 0 : 1);
    m_cameraError->setText(error);
    const bool running = hasCamera && m_camera->isRunning();
    // The outline appears only over a live picture: while the view still has an empty size there
    // is nothing to frame.
    m_overlay->setVisible(hasCamera && error.isEmpty() && running && m_camera->isInitialized() && m_cameraView
                          && !m_cameraView->size().isEmpty());
    m_torch->setEnabled(running);
    m_switch->setEnabled(running);
    // Stays enabled while the camera is stopped, unlike the torch and the switch, since it is the
    // way to start it again.
    m_startStop->setEnabled(hasCamera && error.isEmpty());
    m_startStop->setText(running ? QStringLiteral("\u25A0") : QStringLiteral("\u25B6"));
    m_startStop->setToolTip(running ? Texts::stop() : Texts::start());
    m_validateScan->setVisible(m_isTicket);
    m_validateSpace->setVisible(!m_isTicket);
    m_validateScan->setEnabled(!m_verifying);
    // The code typed is not sent again while a check-in of it is being checked.
    m_validateTyped->setEnabled(!m_verifying && m_write->mayPress());
}

void QrCodeScannerScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeScanWindow();
}

// Places the overlay and tells the camera which part of its view to read. It runs on every resize
// and once after the camera is made, as the earlier resizes had no view to convert to.
void QrCodeScannerScreen::placeScanWindow()
{
    QWidget* page = m_cameraArea->widget(0);
    // The centre is taken from the whole screen and converted to the page. On a screen of 400 by
    // 800 it is (199, 399); the title and the band take 116 above the page, which gives y = 283,
    // and 70 higher 213. The window then starts at (64, 78).
    const QPoint centre = page->mapFrom(this, rect().center()) - QPoint(0, kScanAboveCentre);
    const QRect window(centre.x() - kScanSide / 2, centre.y() - kScanSide / 2, kScanSide, kScanSide);
    m_overlay->setGeometry(page->rect());
    // Holds because build() stores nothing but a ScanWindowOverlay in m_overlay.
    static_cast<ScanWindowOverlay*>(m_overlay)->setWindow(window);
    // The camera takes the window in its view's coordinates, which differ from the page's when the
    // layout does not put the view at the page's corner.
    if (m_camera && m_cameraView)
        m_camera->setScanWindow(QRect(m_cameraView->mapFrom(page, window.topLeft()), window.size()));
}

void QrCodeScannerScreen::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        retranslate();
}

void QrCodeScannerScreen::retranslate()
{
    m_field->setPlaceholderText(Texts::reference());
    m_validateTyped->setToolTip(Texts::validate());
    m_validateScan->setToolTip(Texts::validate());
    m_torch->setToolTip(Texts::torch());
    m_switch->setToolTip(Texts::switchCamera());
    // The start button's tooltip and the missing camera's text depend on the state and are set
    // there, so a new language reaches them through this call.
    redraw();
}
