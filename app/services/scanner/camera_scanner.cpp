/*
 * Drives a frame source and turns its pictures into captured() signals. onFrame() keeps and
 * announces each picture, then, if no reading is under way, crops it to the scan window and has it
 * decoded on a pool thread. The result is queued back to onDecoded(), which drops repeats, so the
 * worker touches no member and needs no lock. Failures the source reports land in m_error, which
 * start() consults between its attempts.
 */
#include "app/services/scanner/camera_scanner.h"

#include "app/utils/app_log.h"
#include "app/utils/clock.h"

#include <QPointer>

using namespace std::chrono_literals;

CameraScanner::CameraScanner(std::unique_ptr<CameraFrameSource> source, Clock& clock, QObject* parent)
    : QObject(parent), m_source(std::move(source)), m_clock(clock)
{
    m_readers.setMaxThreadCount(1);
    if (!m_source->isAvailable()) {
        // No stateChanged() here: nothing can be connected during construction, so the reason
        // waits in error().
        m_error = Error{CameraFrameSource::Failure::unsupported, {}};
        return;
    }
    connect(m_source.get(), &CameraFrameSource::frameArrived, this, &CameraScanner::onFrame);
    connect(m_source.get(), &CameraFrameSource::failed, this, &CameraScanner::onFailure);
    connect(m_source.get(), &CameraFrameSource::stateChanged, this, &CameraScanner::stateChanged);
}

CameraScanner::~CameraScanner()
{
    m_source->stop();
}

QCoro::Task<> CameraScanner::start()
{
    if (!m_source->isAvailable())
        co_return;
    // The scanner may be destroyed during the sleep between attempts; self is null then, and the
    // loop leaves before it touches a member.
    QPointer<CameraScanner> self(this);
    m_initialized = true;
    for (int attempt = 1; attempt <= 3; ++attempt) {
        // Cleared for each attempt, so that the detail logged below is this attempt's own.
        self->m_error.reset();
        if (self->m_source->start()) {
            emit self->stateChanged();
            co_return;
        }
        const QString detail = self->m_error ? self->m_error->detail : QString();
        qCWarning(appLog).noquote() << QStringLiteral("Scanner start attempt %1 failed: %2").arg(attempt).arg(detail);
        if (attempt == 3)
            break;
        Clock& clock = self->m_clock;
        co_await clock.sleep(350ms);
        if (!self)
            co_return;
    }
    // A source can refuse without emitting failed(); callers still find an error after the last
    // attempt.
    if (!self->m_error)
        self->m_error = Error{CameraFrameSource::Failure::generic, {}};
    emit self->stateChanged();
}

void CameraScanner::stop()
{
    m_source->stop();
    emit stateChanged();
}

void CameraScanner::setScanWindow(const QRectF& window, const QSizeF& viewSize)
{
    m_window = window;
    m_viewSize = viewSize;
}

QRectF CameraScanner::shownRect(const QSizeF& frameSize, const QSizeF& viewSize)
{
    if (frameSize.isEmpty() || viewSize.isEmpty())
        return {};
    // A 1000x2000 picture in a 600x800 view: the scale is min(0.6, 0.4) = 0.4, so it shows as
    // 400x800 with its left edge at 100.
    const qreal scale = std::min(viewSize.width() / frameSize.width(), viewSize.height() / frameSize.height());
    const QSizeF shown = frameSize * scale;
    return QRectF(QPointF((viewSize.width() - shown.width()) / 2, 0), shown);
}

QRect CameraScanner::cropFor(const QSize& frameSize, const QRectF& window, const QSizeF& viewSize)
{
    const QRect whole(QPoint(0, 0), frameSize);
    const QRectF shown = shownRect(frameSize, viewSize);
    if (window.isEmpty() || shown.isEmpty())
        return whole;
    // With the picture and view of the example in shownRect(), a 200x80 window at (200, 100)
    // becomes 500x200 at (250, 250) in the picture.
    const qreal scale = shown.width() / frameSize.width();
    const QRectF inFrame((window.topLeft() - shown.topLeft()) / scale, window.size() / scale);
    // Rounds outwards to whole pixels, then clips; a window wholly beside the picture gives an
    // empty rectangle, which onFrame() does not read.
    return inFrame.toAlignedRect().intersected(whole);
}

void CameraScanner::onFrame(const QImage& frame)
{
    m_lastFrame = frame;
    emit frameChanged();
    if (m_decoding || !m_source->isRunning())
        return;
    const QRect crop = cropFor(frame.size(), m_window, m_viewSize);
    if (crop.isEmpty())
        return;
    m_decoding = true;
    QPointer<CameraScanner> self(this);
    m_readers.start([self, picture = frame.copy(crop)] {
        const QList<ScannedCode> codes = BarcodeDecoder::decode(picture);
        QMetaObject::invokeMethod(
            self.data(), [self, codes] {
                if (self)
                    self->onDecoded(codes);
            },
            Qt::QueuedConnection);
    });
}

void CameraScanner::onDecoded(const QList<ScannedCode>& codes)
{
    m_decoding = false;
    if (codes.isEmpty()) {
        // Forgetting the codes lets them count again: readings A, A, none, A give a capture at the
        // first and the fourth.
        m_reported.clear();
        return;
    }
    if (codes == m_reported)
        return;
    m_reported = codes;
    m_lastCapture = codes;
    emit captured(codes);
}

void CameraScanner::onFailure(CameraFrameSource::Failure failure, const QString& detail)
{
    m_error = Error{failure, detail};
    emit stateChanged();
}
