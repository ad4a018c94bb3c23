/*
 * Scans one code with the terminal's built-in scanner or with a camera, and gives its text to
 * whoever awaits scan(). The constructor picks one way by device type and builds only that, so the
 * members of the other way stay null and are tested before use. Both ways meet in handleCode(),
 * which looks product codes up in the catalogue and either makes ready for another code or ends
 * through _closeScanner(). m_busy keeps further codes out while one is handled; m_closing, once
 * set, is not reset.
 */
#include "app/presentation/screens/selling/code_scanner_screen.h"

#include "app/config/app_localizations.h"
#include "app/config/app_texts.h"
#include "app/presentation/components/camera_preview.h"
#include "app/presentation/components/custom_app_bar.h"
#include "app/presentation/components/scanner_controls.h"
#include "app/presentation/components/scanner_icons.h"
#include "app/presentation/components/scanner_overlay.h"
#include "app/presentation/components/snack_bar.h"
#include "app/presentation/components/styled_label.h"
#include "app/presentation/navigation/navigator.h"
#include "app/presentation/screens/selling/sell_payment_flow.h"
#include "app/presentation/screens/ticketing/scanner_ticket_camera.h"
#include "app/presentation/state/pos_cart_manager.h"
#include "app/presentation/state/pos_catalogue.h"
#include "app/services/audio/custom_audio_handler.h"
#include "app/services/scanner/barcode_matching.h"
#include "app/services/scanner/camera_scanner.h"
#include "app/utils/app_log.h"
#include "app/utils/clock.h"
#include "app/utils/globals.h"
#include "app/utils/unawaited.h"

#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Stops the built-in scanner, then arms it again; a call the terminal does not answer ends the
// start quietly.
QCoro::Task<> armNativeScanner(std::shared_ptr<platform::TerminalChannel> channel)
{
    try {
        co_await channel->invokeMethod(QStringLiteral("stopLandiScan"));
        co_await channel->invokeMethod(QStringLiteral("startLandiScanner"));
    } catch (const platform::TerminalChannelError&) {
    }
}

// The channel and the strings are taken by value because the call may go on after the page is
// gone. A TerminalChannelError stops here, and it is logged only when failureLog has a text.
QCoro::Task<> callQuietly(std::shared_ptr<platform::TerminalChannel> channel, QString method, QString failureLog = {})
{
    try {
        co_await channel->invokeMethod(method);
    } catch (const platform::TerminalChannelError& error) {
        if (!failureLog.isEmpty())
            qCWarning(appLog).noquote() << failureLog + QString::fromUtf8(error.what());
    }
}

} // namespace

CodeScannerScreen::CodeScannerScreen(PosScanType scanType, QWidget* parent) : CodeScannerScreen(scanType, Clock::system(), parent) {}

CodeScannerScreen::CodeScannerScreen(PosScanType scanType, Clock& clock, QWidget* parent)
    : QWidget(parent), m_scanType(scanType), m_clock(clock), m_useNativeScanner(currentDeviceType == DeviceType::wiseeasy)
{
    setObjectName(QStringLiteral("codeScannerScreen"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#codeScannerScreen { background: black; }"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_title = styledLabel(QStringLiteral("codeScannerTitle"), 18, QFont::Bold);
    m_title->setStyleSheet(QStringLiteral("color: white;")); // over the app bar's theme colour
    CustomAppBarOptions options;
    options.title = m_title;
    options.isTransparent = true;
    column->addWidget(customAppBar(this, options));
    auto* body = new QWidget;
    column->addWidget(body, 1);
    if (m_useNativeScanner)
        buildTerminal(body);
    else
        buildCamera(body);
    retranslate();
}

CodeScannerScreen::~CodeScannerScreen()
{
    if (m_channel) {
        // The handler found at the start is put back, so the channel no longer reports to this
        // page. The stop call holds the channel itself and does not need the page.
        m_channel->setMethodCallHandler(m_previousHandler);
        unawaited(callQuietly(m_channel, QStringLiteral("stopLandiScan")));
    }
}

QCoro::Task<std::optional<QString>> CodeScannerScreen::scan(QWidget* context, PosScanType scanType)
{
    Navigator* navigator = Navigator::of(context);
    if (!navigator)
        co_return std::nullopt;
    auto* page = new CodeScannerScreen(scanType);
    // Resumes when the page is popped, whether by a scan or by the user going back.
    const QVariant result = co_await navigator->push(page);
    const QString code = result.toString();
    // A page closed without a value gives an empty text here, which counts as no scan.
    if (code.isEmpty())
        co_return std::nullopt;
    co_return std::optional<QString>(code);
}

// Sets two shared hooks, the opener of this page and the maker of ticket cameras, so it has to run
// before either is used.
void CodeScannerScreen::install()
{
    codeScannerOpener() = &CodeScannerScreen::scan;
    TicketCamera::factory() = &ScannerTicketCamera::create;
}

void CodeScannerScreen::buildTerminal(QWidget* body)
{
    auto* column = new QVBoxLayout(body);
    column->addStretch(1);
    auto* icon = new QLabel;
    icon->setObjectName(QStringLiteral("terminalScanIcon"));
    icon->setPixmap(scannerIcon(ScannerGlyph::scan, QColor(255, 255, 255, 178), 120).pixmap(120, 120));
    icon->setAlignment(Qt::AlignCenter);
    m_terminalText = styledLabel(QStringLiteral("terminalScanText"), 16, QFont::Normal, QColor(Qt::white));
    m_terminalText->setAlignment(Qt::AlignCenter);
    column->addWidget(icon);
    column->addWidget(m_terminalText);
    column->addStretch(1);
    _startNativeScanner();
}

void CodeScannerScreen::_startNativeScanner()
{
    m_channel = platform::terminalChannel();
    // Kept before it is replaced, because the destructor puts it back.
    m_previousHandler = m_channel->methodCallHandler();
    QPointer<CodeScannerScreen> self(this);
    m_channel->setMethodCallHandler([self](const QString& method, const platform::TerminalChannel::Value& arguments) {
        // Calls of other methods, and arguments that are not text, are dropped here; they are not
        // passed on to m_previousHandler.
        if (method != QStringLiteral("onBarcodeScan") || !arguments.is_string() || !self)
            return;
        const QString code = QString::fromStdString(arguments.get<std::string>());
        if (code.isEmpty())
            return;
        // Only the length is logged, not the scanned text.
        qCInfo(appLog).noquote() << QStringLiteral("CodeScanner native scan: %1 characters").arg(code.size());
        self->_handleNativeBarcode(code);
    });
    unawaited(armNativeScanner(m_channel));
}

void CodeScannerScreen::buildCamera(QWidget* body)
{
    // Made first, since the preview and the buttons below are built on it.
    m_scanner = std::make_unique<CameraScanner>(CameraFrameSource::create(), m_clock);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_cameraArea = new QStackedWidget;
    m_cameraArea->setObjectName(QStringLiteral("cameraArea"));
    m_preview = new CameraPreview(*m_scanner, true);
    m_cameraArea->addWidget(m_preview);
    column->addWidget(m_cameraArea, 1);

    auto* bar = new QWidget;
    bar->setObjectName(QStringLiteral("scannerBottomBar"));
    bar->setAttribute(Qt::WA_StyledBackground);
    bar->setStyleSheet(QStringLiteral("#scannerBottomBar { background: black; }"));
    bar->setFixedHeight(80);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(8, 0, 8, 0);
    row->addWidget(new ToggleFlashlightButton(*m_scanner));
    row->addWidget(new SwitchCameraButton(*m_scanner));
    row->addWidget(new ScannedBarcodeLabel(m_scanner.get()), 1);
    row->addWidget(new StartStopMobileScannerButton(*m_scanner));
    column->addWidget(bar);

    connect(m_scanner.get(), &CameraScanner::stateChanged, this, &CodeScannerScreen::showCameraState);
    connect(m_scanner.get(), &CameraScanner::captured, this, &CodeScannerScreen::_handleBarcode);
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, &CodeScannerScreen::applicationStateChanged);
    // Called once by hand to set the starting view, as the signal connected above reports only
    // later changes.
    showCameraState();
    // After the first frame: Qt 6.4 asks no camera permission, it counts as granted.
    QPointer<CodeScannerScreen> self(this);
    QTimer::singleShot(0, this, [self] {
        // A page that began closing before this timer fires must not switch the camera on.
        if (self && !self->m_closing)
            unawaited(self->m_scanner->start());
    });
}

void CodeScannerScreen::showCameraState()
{
    if (!m_scanner)
        return;
    const std::optional<CameraScanner::Error>& error = m_scanner->error();
    // The previous error widget goes first on every call, so repeated signals do not pile up
    // widgets and a changed error gets its own text.
    if (m_error) {
        m_cameraArea->removeWidget(m_error);
        m_error->deleteLater();
        m_error = nullptr;
    }
    // The notice is shown once per page, though the state can change several times under the same
    // refusal.
    if (error && error->kind == CameraFrameSource::Failure::permissionDenied && !m_toldPermission) {
        m_toldPermission = true;
        snackBar(this, Texts::allowCameraAccessToScan());
    }
    if (error) {
        m_error = new ScannerErrorWidget(error->kind, error->detail);
        m_cameraArea->addWidget(m_error);
        m_cameraArea->setCurrentWidget(m_error);
    } else {
        m_cameraArea->setCurrentWidget(m_preview);
    }
}

// The window is worked out for the whole page, but the preview has its own origin. If the preview
// starts 56 pixels below the page's top, mapFrom() gives (0, -56), and a window at y 300 moves to
// y 244 in the preview. On a terminal there is no preview and nothing to place.
void CodeScannerScreen::placeScanWindow()
{
    if (!m_preview)
        return;
    const QRectF window = ScannerOverlay::scanWindowFor(QSizeF(size()));
    m_preview->setScanWindow(window.translated(QPointF(m_preview->mapFrom(this, QPoint(0, 0)))));
}

void CodeScannerScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeScanWindow();
}

void CodeScannerScreen::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Placed again on show, since the layout may settle only then and move the preview inside the
    // page.
    placeScanWindow();
}

void CodeScannerScreen::applicationStateChanged(Qt::ApplicationState state)
{
    // A scanner not yet initialised is left to the delayed first start in buildCamera(), and a
    // closing page must not start the camera again.
    if (!m_scanner || !m_scanner->isInitialized() || m_closing)
        return;
    // Every state other than active stops the camera, including a window that is visible but has
    // lost the focus.
    if (state == Qt::ApplicationActive)
        unawaited(m_scanner->start());
    else
        m_scanner->stop();
}

void CodeScannerScreen::_handleBarcode(const QList<ScannedCode>& capture)
{
    if (m_busy || m_closing)
        return;
    // Set before the capture is looked at. Both early exits below have to clear it, or the page
    // would ignore every later code.
    m_busy = true;
    if (capture.isEmpty()) {
        m_busy = false;
        return;
    }
    // Only the first code of a capture counts, even when several are in view.
    const QString code = capture.first().rawValue.trimmed();
    if (code.isEmpty()) {
        qCInfo(appLog).noquote() << Texts::invalidBarcodeOrUnsupportedType();
        m_busy = false;
        return;
    }
    handleCode(code, true);
}

void CodeScannerScreen::_handleNativeBarcode(const QString& code)
{
    if (m_busy || m_closing)
        return;
    // The channel handler has already turned away an empty code, so this path has no exit that
    // must clear the flag.
    m_busy = true;
    handleCode(code, false);
}

// Callers set m_busy first. Each way out either closes the page, which keeps the flag set, or
// clears it so that the next code is taken.
void CodeScannerScreen::handleCode(const QString& code, bool fromCamera)
{
    // The terminal's scanner is started again after a code that did not end the page. The camera
    // was not stopped, so it needs nothing.
    const auto rearm = [this, fromCamera] {
        if (!fromCamera && m_channel)
            unawaited(callQuietly(m_channel, QStringLiteral("startLandiScanner")));
    };
    try {
        // Other scan types hand their code straight back, without a look at the catalogue.
        if (m_scanType != PosScanType::product) {
            _closeScanner(code);
            return;
        }
        // With no products loaded nothing can match, so the page says nothing and stays ready for
        // another scan.
        if (PosCatalogue::instance().products().empty()) {
            m_busy = false;
            rearm();
            return;
        }
        const std::optional<ProductModel> product = BarcodeMatching::findProduct(PosCatalogue::instance().products(), code);
        if (!product) {
            snackBar(this, Texts::noProductsFound());
            if (fromCamera)
                CustomAudioHandler::instance().play(kBeep);
            else
                qCInfo(appLog).noquote() << QStringLiteral("Aucun produit trouvé pour: %1 characters").arg(code.size());
            m_busy = false;
            rearm();
            return;
        }
        // The code goes back to the selling screen, whose one scan path puts it in the cart once
        // the page has gone (a container choice shows over the selling screen).
        _closeScanner(code);
    } catch (const std::exception& error) {
        qCWarning(appLog).noquote() << QStringLiteral("Erreur dans _handleBarcode: ") + QString::fromUtf8(error.what());
        // If the page had already begun to close, the scanner must stay stopped and further codes
        // must stay out.
        if (!m_closing) {
            m_busy = false;
            rearm();
        }
    }
}

void CodeScannerScreen::_closeScanner(const std::optional<QString>& result)
{
    // The first call wins; a later one can neither change the result nor pop a second route.
    if (m_closing)
        return;
    m_closing = true;
    m_busy = true;
    if (m_channel)
        unawaited(callQuietly(m_channel, QStringLiteral("stopLandiScan"), QStringLiteral("Erreur arrêt scanner avant fermeture: ")));
    if (m_scanner)
        m_scanner->stop();
    QPointer<CodeScannerScreen> self(this);
    // No result becomes an invalid QVariant, which scan() turns into an empty optional.
    const QVariant value = result ? QVariant(*result) : QVariant();
    // The pop waits for the next turn of the event loop, so the scanner or channel callback that
    // led here can return before the page goes. By then the page may have gone another way, hence
    // the guarded pointer.
    QTimer::singleShot(0, this, [self, value] {
        Navigator* navigator = self ? Navigator::of(self) : nullptr;
        if (navigator && navigator->canPop())
            navigator->popRoute(self, value);
    });
}

void CodeScannerScreen::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        retranslate();
}

// Runs at the end of the constructor and on each language change, because a label keeps the words
// it was given. m_terminalText exists only in the terminal layout.
void CodeScannerScreen::retranslate()
{
    m_title->setText(Texts::scan());
    if (m_terminalText)
        m_terminalText->setText(Texts::scanSomething());
}
