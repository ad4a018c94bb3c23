/*
 * Provides the buttons, the result label and the error panel that surround a camera picture. The
 * buttons share a base class that calls refresh() whenever the scanner's state changes or the
 * language does, so icon, tool tip and visibility are worked out afresh from the scanner and not
 * stored. A click only gives the scanner or its frame source an order; the button's look follows
 * from the next state signal. The label works in the same way from the captured signal. Buttons
 * and label hold the scanner through a QPointer and fall back to an idle look once it is gone.
 */
#include "app/presentation/components/scanner_controls.h"

#include "app/config/app_localizations.h"
#include "app/config/app_texts.h"
#include "app/presentation/components/scanner_icons.h"
#include "app/services/scanner/camera_scanner.h"
#include "app/utils/unawaited.h"

#include <QEvent>
#include <QVBoxLayout>

namespace {

constexpr int kIconSide = 32;

} // namespace

// refresh() is pure virtual and cannot be called from this constructor, so each subclass calls it
// at the end of its own. The lambda runs only on later signals, when the call reaches the
// subclass.
ScannerControlButton::ScannerControlButton(CameraScanner& scanner, const QString& objectName, QWidget* parent)
    : QToolButton(parent), m_scanner(&scanner)
{
    setObjectName(objectName);
    setCursor(Qt::PointingHandCursor);
    setIconSize(QSize(kIconSide, kIconSide));
    setFixedSize(48, 48);
    setAutoRaise(true);
    setStyleSheet(QStringLiteral("QToolButton { background: transparent; border: none; }"));
    connect(&scanner, &CameraScanner::stateChanged, this, [this] { refresh(); });
}

void ScannerControlButton::changeEvent(QEvent* event)
{
    QToolButton::changeEvent(event);
    // The tool tips are translated texts set in refresh(), so a new language needs another pass.
    if (event->type() == QEvent::LanguageChange)
        refresh();
}

// A destroyed scanner counts as inactive: the start button then shows its start glyph and the
// other two buttons hide.
bool ScannerControlButton::isActive() const
{
    return m_scanner && m_scanner->isInitialized() && m_scanner->isRunning();
}

StartStopMobileScannerButton::StartStopMobileScannerButton(CameraScanner& scanner, QWidget* parent)
    : ScannerControlButton(scanner, QStringLiteral("startStopScannerButton"), parent)
{
    connect(this, &QToolButton::clicked, this, [this] {
        if (!m_scanner)
            return;
        // The scanner is asked at the moment of the click, not judged by the icon shown. While it
        // reports an error and is not active, a click does nothing.
        if (isActive())
            m_scanner->stop();
        else if (!m_scanner->error())
            unawaited(m_scanner->start());
    });
    refresh();
}

void StartStopMobileScannerButton::refresh()
{
    const bool running = isActive();
    setIcon(scannerIcon(running ? ScannerGlyph::stop : ScannerGlyph::start, Qt::white, kIconSide));
    setToolTip(running ? Texts::stop() : Texts::start());
}

SwitchCameraButton::SwitchCameraButton(CameraScanner& scanner, QWidget* parent)
    : ScannerControlButton(scanner, QStringLiteral("switchCameraButton"), parent)
{
    connect(this, &QToolButton::clicked, this, [this] {
        if (m_scanner)
            m_scanner->source().switchCamera();
    });
    refresh();
}

void SwitchCameraButton::refresh()
{
    const int cameras = m_scanner ? m_scanner->source().cameraCount() : 0;
    // A negative count stands for an unknown number and keeps the button: -1 and 2 show it, 0 and
    // 1 hide it.
    setVisible(isActive() && (cameras < 0 || cameras > 1));
    const bool front = m_scanner && m_scanner->source().isFrontFacing();
    setIcon(scannerIcon(front ? ScannerGlyph::cameraFront : ScannerGlyph::cameraRear, Qt::white, kIconSide));
    setToolTip(Texts::switchCamera());
}

ToggleFlashlightButton::ToggleFlashlightButton(CameraScanner& scanner, QWidget* parent)
    : ScannerControlButton(scanner, QStringLiteral("torchButton"), parent)
{
    connect(this, &QToolButton::clicked, this, [this] {
        if (m_scanner)
            m_scanner->source().toggleTorch();
    });
    refresh();
}

void ToggleFlashlightButton::refresh()
{
    setVisible(isActive());
    // Without a scanner the torch counts as unavailable, which gives the grey icon and disables
    // the button below.
    const CameraFrameSource::Torch torch = m_scanner ? m_scanner->source().torch() : CameraFrameSource::Torch::unavailable;
    switch (torch) {
    case CameraFrameSource::Torch::automatic:
        setIcon(scannerIcon(ScannerGlyph::flashAuto, Qt::white, kIconSide));
        break;
    case CameraFrameSource::Torch::off:
        setIcon(scannerIcon(ScannerGlyph::flashOff, Qt::white, kIconSide));
        break;
    case CameraFrameSource::Torch::on:
        setIcon(scannerIcon(ScannerGlyph::flashOn, Qt::white, kIconSide));
        break;
    case CameraFrameSource::Torch::unavailable:
        setIcon(scannerIcon(ScannerGlyph::noFlash, Qt::gray, kIconSide));
        break;
    }
    setEnabled(torch != CameraFrameSource::Torch::unavailable);
    setToolTip(Texts::torch());
}

// The scanner may be null; nothing is connected then and the label keeps its prompt.
ScannedBarcodeLabel::ScannedBarcodeLabel(CameraScanner* scanner, QWidget* parent) : QLabel(parent), m_scanner(scanner)
{
    setObjectName(QStringLiteral("scannedBarcodeLabel"));
    setStyleSheet(QStringLiteral("color: white; font-size: 14px;"));
    setWordWrap(true);
    setAlignment(Qt::AlignCenter);
    setMinimumWidth(20);
    // The text must not decide the width, because refresh() cuts the text to the width the layout
    // gives.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    if (scanner)
        connect(scanner, &CameraScanner::captured, this, &ScannedBarcodeLabel::refresh);
    refresh();
}

void ScannedBarcodeLabel::refresh()
{
    QString text = Texts::scanSomething();
    if (m_scanner && !m_scanner->lastCapture().isEmpty()) {
        const QString shown = m_scanner->lastCapture().first().displayValue;
        text = shown.isEmpty() ? Texts::noDisplayValue() : shown;
    }
    // At most two lines, the second cut with an ellipsis.
    const QFontMetrics metrics(font());
    // The floor of 20 leaves room to measure against before the layout has given the label a real
    // width.
    const int width = std::max(20, contentsRect().width());
    int fits = 0;
    // Finds the longest beginning that fits on one line, character by character and not at word
    // ends. If 14 of 40 characters fit, the first line takes those 14 and the other 26 go to the
    // second line, elided if too wide.
    while (fits < text.size() && metrics.horizontalAdvance(text.left(fits + 1)) <= width)
        ++fits;
    if (fits < text.size())
        text = text.left(fits) + QLatin1Char('\n') + metrics.elidedText(text.mid(fits), Qt::ElideRight, width);
    setText(text);
}

void ScannedBarcodeLabel::changeEvent(QEvent* event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        refresh();
}

// The line break is worked out for one width, so each resize has to compute it again from the full
// text.
void ScannedBarcodeLabel::resizeEvent(QResizeEvent* event)
{
    QLabel::resizeEvent(event);
    refresh();
}

ScannerErrorWidget::ScannerErrorWidget(CameraFrameSource::Failure failure, const QString& detail, QWidget* parent)
    : QWidget(parent), m_failure(failure)
{
    setObjectName(QStringLiteral("scannerErrorWidget"));
    // A plain QWidget subclass paints a style sheet background only with this attribute; the
    // selector below also depends on the object name set above.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#scannerErrorWidget { background: black; } QLabel { color: white; }"));
    auto* column = new QVBoxLayout(this);
    // This stretch and the equal one at the end keep the block vertically centred.
    column->addStretch(1);
    auto* icon = new QLabel;
    icon->setPixmap(scannerIcon(ScannerGlyph::error, Qt::white, 30).pixmap(30, 30));
    icon->setAlignment(Qt::AlignCenter);
    m_title = new QLabel(title(failure));
    m_title->setObjectName(QStringLiteral("scannerErrorTitle"));
    m_title->setAlignment(Qt::AlignCenter);
    m_title->setWordWrap(true);
    m_title->setStyleSheet(QStringLiteral("font-size: 17px; font-weight: bold;"));
    auto* more = new QLabel(detail);
    more->setObjectName(QStringLiteral("scannerErrorDetail"));
    more->setAlignment(Qt::AlignCenter);
    more->setWordWrap(true);
    column->addWidget(icon);
    column->addWidget(m_title);
    column->addWidget(more);
    column->addStretch(1);
}

void ScannerErrorWidget::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // Only the title is looked up again; the detail stays as the caller passed it.
    if (event->type() == QEvent::LanguageChange)
        m_title->setText(title(m_failure));
}

QString ScannerErrorWidget::title(CameraFrameSource::Failure failure)
{
    switch (failure) {
    case CameraFrameSource::Failure::notReady:
        return Texts::controllerNotReady();
    case CameraFrameSource::Failure::permissionDenied:
        return Texts::permissionDenied();
    case CameraFrameSource::Failure::unsupported:
        return Texts::scanningIsUnsupportedOnThisDevice();
    // The generic failure leaves the switch and shares the final return with any value not listed.
    case CameraFrameSource::Failure::generic:
        break;
    }
    return Texts::genericError();
}
