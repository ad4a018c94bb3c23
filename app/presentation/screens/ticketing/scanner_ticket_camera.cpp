/*
 * Puts a CameraScanner behind the TicketCamera interface: the scanner's state changes are passed
 * on as they come, its captures become codeRead signals and its error becomes a text to show.
 * Start, stop, torch and camera switch go straight to the scanner or its frame source. The preview
 * handed out by takeView works on the same scanner, so picture and reads come from one camera.
 */
#include "app/presentation/screens/ticketing/scanner_ticket_camera.h"

#include "app/presentation/components/camera_preview.h"
#include "app/presentation/components/scanner_controls.h"
#include "app/services/scanner/camera_scanner.h"
#include "app/utils/clock.h"
#include "app/utils/unawaited.h"

ScannerTicketCamera::ScannerTicketCamera(std::unique_ptr<CameraScanner> scanner) : m_scanner(std::move(scanner))
{
    connect(m_scanner.get(), &CameraScanner::stateChanged, this, &TicketCamera::stateChanged);
    connect(m_scanner.get(), &CameraScanner::captured, this, [this](const QList<ScannedCode>& codes) {
        // A capture can hold several codes and the first one is passed on, so the list must not be
        // empty.
        const QString raw = codes.first().rawValue;
        emit codeRead({raw, isPlainText(raw)});
    });
}

ScannerTicketCamera::~ScannerTicketCamera() = default;

std::unique_ptr<TicketCamera> ScannerTicketCamera::create()
{
    std::unique_ptr<CameraFrameSource> source = CameraFrameSource::create();
    if (!source->isAvailable())
        return nullptr;
    return std::make_unique<ScannerTicketCamera>(std::make_unique<CameraScanner>(std::move(source), Clock::system()));
}

QWidget* ScannerTicketCamera::takeView()
{
    // The view is given once: later calls give null, even after that view was deleted, since
    // m_viewTaken is not set back.
    if (m_viewTaken)
        return nullptr;
    m_viewTaken = true;
    m_view = new CameraPreview(*m_scanner, false);
    return m_view;
}

bool ScannerTicketCamera::isInitialized() const
{
    return m_scanner->isInitialized();
}

bool ScannerTicketCamera::isRunning() const
{
    return m_scanner->isRunning();
}

QString ScannerTicketCamera::error() const
{
    const std::optional<CameraScanner::Error>& error = m_scanner->error();
    if (!error)
        return {};
    const QString title = ScannerErrorWidget::title(error->kind);
    return error->detail.isEmpty() ? title : title + QLatin1Char('\n') + error->detail;
}

void ScannerTicketCamera::start()
{
    unawaited(m_scanner->start());
}

void ScannerTicketCamera::stop()
{
    m_scanner->stop();
}

void ScannerTicketCamera::toggleTorch()
{
    m_scanner->source().toggleTorch();
}

void ScannerTicketCamera::switchCamera()
{
    m_scanner->source().switchCamera();
}

void ScannerTicketCamera::setScanWindow(const QRect& window)
{
    // m_view is null before takeView and again once its owner has deleted the view; a window set
    // then is dropped, not kept for later.
    if (m_view)
        m_view->setScanWindow(QRectF(window));
}
