/*
 * Loads pictures from web addresses, fits them to a box in device pixels and serves them from the
 * shared image cache. A painter asks the loader for a picture; if the cache lacks it, one load
 * starts, and ready() tells when to paint again. A load that yields nothing stores the
 * application's own picture instead, so each finished load leaves something to draw. The single
 * view and the helper for item views both listen to ready() and repaint from the cache.
 */
#include "app/presentation/components/network_image.h"

#include "app/data/requests/request_frame.h"
#include "app/presentation/components/asset_image.h"
#include "app/utils/image_cache.h"
#include "app/utils/unawaited.h"
#include "app/utils/work_pool.h"
#include "platform/freed_memory.h"

#include <QBuffer>
#include <QImageReader>
#include <QPainter>
#include <QAbstractItemView>
#include <QPainterPath>
#include <QPointer>
#include <QPromise>
#include <QThreadPool>
#include <QUrl>

#include <qcoro/qcorofuture.h>

#include <cmath>
#include <memory>

namespace {

constexpr std::chrono::seconds kFetchLimit{30};
// How long no picture is pending before the freed memory is given back: a scroll asks for new
// pictures every moment, so this happens once the grid rests.
constexpr std::chrono::milliseconds kReturnFreedMemoryWhenQuietFor{1000};

// The image scaled to cover size and cropped to it around its centre.
QImage coverAndCrop(const QImage& image, const QSize& size)
{
    // A null image, as a failed decode gives, passes through unchanged for load() to notice.
    if (image.isNull() || size.isEmpty())
        return image;
    // An image of 400 × 200 for a box of 100 × 100 is scaled to 200 × 100, then cut from x = 50.
    const QImage scaled = image.scaled(size, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    return scaled.copy((scaled.width() - size.width()) / 2, (scaled.height() - size.height()) / 2, size.width(), size.height());
}

// Decodes bytes on a worker thread, asking the decoder for no more pixels than the box needs.
QFuture<QImage> decodePicture(QByteArray bytes, QSize size)
{
    // A QPromise can be moved but not copied; the shared pointer lets the task be copied and keeps
    // the promise alive until the worker has finished it.
    auto promise = std::make_shared<QPromise<QImage>>();
    QFuture<QImage> future = promise->future();
    promise->start();
    workPool().start([promise, bytes = std::move(bytes), size] {
        QBuffer buffer;
        buffer.setData(bytes);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer);
        // Usually read from the picture's header without decoding it. A format that cannot tell
        // gives an invalid size, and the picture is then decoded in full.
        const QSize full = reader.size();
        if (full.isValid() && !size.isEmpty()) {
            // The larger ratio makes both sides cover the box: 1024 × 512 for 128 × 128 gives
            // 0.125 and 0.25, so 256 × 128 is decoded. Rounding up keeps a side from ending a
            // pixel short, and a smaller picture is not enlarged here but in coverAndCrop().
            const qreal scale = std::max(qreal(size.width()) / full.width(), qreal(size.height()) / full.height());
            if (scale < 1)
                reader.setScaledSize(QSize(int(std::ceil(full.width() * scale)), int(std::ceil(full.height() * scale))));
        }
        promise->addResult(coverAndCrop(reader.read(), size));
        promise->finish();
    });
    return future;
}

// A picture at an outside address: no header, the reply read only on 200.
Endpoint pictureAt(const QString& address)
{
    return Endpoint{"networkImage", "GET", HostForm::Absolute, address, Header::None, OkStatuses::only({200}),
                    Rule401::None, kFetchLimit};
}

// The application's picture in place of one that cannot be had.
QFuture<QImage> decodeFallback(QSize size)
{
    return decodeAssetPicture({NetworkImageLoader::kFallbackAsset}, size,
                              [size](QImage decoded) { return coverAndCrop(decoded, size); });
}

bool isWebAddress(const QString& address)
{
    // An address with another scheme or no host is never requested; load() goes straight to the
    // fallback.
    const QUrl url(address);
    return url.isValid() && (url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("http")) && !url.host().isEmpty();
}

} // namespace

NetworkImageLoader::NetworkImageLoader()
{
    m_quietAfterLoading.setSingleShot(true);
    m_quietAfterLoading.setInterval(kReturnFreedMemoryWhenQuietFor);
    connect(&m_quietAfterLoading, &QTimer::timeout, this, [this] {
        // A load may have begun during the quiet time; the end of the last one starts the timer
        // again.
        if (m_pending.isEmpty())
            workPool().start([] { platform::returnFreedMemory(); });
    });
}

NetworkImageLoader& NetworkImageLoader::instance()
{
    static NetworkImageLoader loader;
    return loader;
}

QString NetworkImageLoader::cacheKey(const QString& address, const QSize& size)
{
    // The size is part of the key because the stored picture is already cropped to it: one address
    // shown at two sizes is loaded and kept twice.
    return QStringLiteral("net:%1x%2:").arg(size.width()).arg(size.height()) + address;
}

std::optional<QPixmap> NetworkImageLoader::picture(const QString& address, const QSize& size)
{
    const QString key = cacheKey(address, size);
    if (std::optional<QPixmap> cached = ImageCache::instance().find(key))
        return cached;
    if (!m_pending.contains(key)) {
        // Marked before load() is called, since a QCoro task runs at once up to its first
        // suspension. The mark also keeps repeated paints from starting a second load of the same
        // picture.
        m_pending.insert(key, true);
        unawaited(load(address, size));
    }
    return std::nullopt;
}

// The parameters are taken by value: the coroutine goes on after picture() has returned, when
// references to its arguments could be dangling.
QCoro::Task<> NetworkImageLoader::load(QString address, QSize size)
{
    QImage image;
    if (isWebAddress(address)) {
        // A handler may not contain co_await, so a failure only leaves the image null and the
        // fallback is decoded further down.
        try {
            const Endpoint picture = pictureAt(address);
            const FrameReply r = co_await RequestFrame::call(picture);
            if (r.ok)
                image = co_await decodePicture(r.reply.body, size);
        } catch (const std::exception&) {
            // No picture: the application's own below.
        }
    }
    const QString key = cacheKey(address, size);
    // A bad address, a failed request and undecodable bytes all end here.
    if (image.isNull()) {
        image = co_await decodeFallback(size);
        // The cache does not tell a fallback from a real picture, so the key is noted apart.
        m_fallbacks.insert(key);
    }
    // Has to come before ready(), whose listeners repaint and look in the cache.
    ImageCache::instance().insert(key, QPixmap::fromImage(image));
    m_pending.remove(key);
    if (m_pending.isEmpty())
        m_quietAfterLoading.start();
    emit ready(address, size);
}

NetworkImageRows::NetworkImageRows(QAbstractItemView* view) : QObject(view), m_view(view)
{
    connect(&NetworkImageLoader::instance(), &NetworkImageLoader::ready, this, [this](const QString& address, const QSize& size) {
        // take() also removes the entry, so the rows are repainted once and must be noted again if
        // the picture is missing later.
        const auto rows = m_waiting.take(NetworkImageLoader::cacheKey(address, size));
        if (!m_view || !m_view->model())
            return;
        for (int row : rows)
            m_view->viewport()->update(m_view->visualRect(m_view->model()->index(row, 0)));
    });
}

void NetworkImageRows::note(const QString& address, const QSize& size, int row)
{
    // Only records the row and starts no load; whoever paints the row still has to ask the loader
    // for the picture.
    const QString key = NetworkImageLoader::cacheKey(address, size);
    if (!ImageCache::instance().find(key))
        m_waiting[key].insert(row);
}

void paintNetworkImagePlaceholder(QPainter& painter, const QRectF& box, const QColor& color)
{
    // A framed landscape: a sun and two hills.
    const qreal side = std::min(box.width(), box.height()) * 0.4;
    // A box of 100 × 100 gives a side of 40 and a frame of 40 × 32, from 20 above the centre to 12
    // below it.
    const QRectF frame(box.center().x() - side / 2, box.center().y() - side / 2, side, side * 0.8);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(color, std::max<qreal>(1.5, side / 14)));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(frame, side / 10, side / 10);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawEllipse(QPointF(frame.left() + frame.width() * 0.7, frame.top() + frame.height() * 0.3), side / 10, side / 10);
    QPainterPath hills;
    // Runs from the left foot over the higher peak, down to the dip, over the lower peak and to
    // the right foot.
    hills.moveTo(frame.left() + side * 0.1, frame.bottom() - side * 0.1);
    hills.lineTo(frame.left() + side * 0.38, frame.top() + frame.height() * 0.45);
    hills.lineTo(frame.left() + side * 0.58, frame.bottom() - side * 0.25);
    hills.lineTo(frame.left() + side * 0.72, frame.top() + frame.height() * 0.6);
    hills.lineTo(frame.right() - side * 0.1, frame.bottom() - side * 0.1);
    hills.closeSubpath();
    painter.drawPath(hills);
    painter.restore();
}

NetworkImageView::NetworkImageView(const QString& address, int cornerRadius, QWidget* parent)
    : QWidget(parent)
    , m_address(address)
    , m_radius(cornerRadius)
{
    // ready() is sent for every picture loaded, so the address and the size are both compared. The
    // empty address stands for the small fallback that paintEvent() asks for.
    connect(&NetworkImageLoader::instance(), &NetworkImageLoader::ready, this, [this](const QString& ready, const QSize& size) {
        if ((ready == m_address && size == pixelSize()) || (m_fallbackSide > 0 && ready.isEmpty()))
            update();
    });
}

void NetworkImageView::setAddress(const QString& address)
{
    if (address == m_address)
        return;
    // Nothing is loaded here: the repaint asks for the new picture.
    m_address = address;
    update();
}

QSize NetworkImageView::pixelSize() const
{
    // Device pixels, so that the picture is sharp: 100 × 50 at a ratio of 2 asks for 200 × 100.
    return size() * devicePixelRatioF();
}

bool NetworkImageView::isLoaded() const
{
    return ImageCache::instance().find(NetworkImageLoader::cacheKey(m_address, pixelSize())).has_value();
}

bool NetworkImageView::showsFallback() const
{
    return isLoaded() && NetworkImageLoader::instance().gaveFallback(m_address, pixelSize());
}

void NetworkImageView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(rect()), m_radius, m_radius);
    painter.setClipPath(clip);
    // Asking also starts the load, so a first paint without a cached picture draws the placeholder
    // and ready() brings the next one.
    if (const std::optional<QPixmap> pixmap = NetworkImageLoader::instance().picture(m_address, pixelSize())) {
        // With no fallback side set, whatever the cache holds fills the widget, the fallback
        // included.
        if (m_fallbackSide <= 0 || !showsFallback()) {
            painter.drawPixmap(rect(), *pixmap);
            return;
        }
        const QSize side(m_fallbackSide, m_fallbackSide);
        // The fallback is wanted at its own small size, not cropped to the widget. The empty
        // address is no web address, so it is decoded without a request; until it is there, the
        // placeholder below is drawn.
        if (const std::optional<QPixmap> own = NetworkImageLoader::instance().picture(QString(), side * devicePixelRatioF())) {
            painter.drawPixmap(QRect(rect().center() - QPoint(side.width() / 2, side.height() / 2), side), *own);
            return;
        }
    }
    QColor symbol = palette().color(QPalette::WindowText);
    symbol.setAlphaF(0.4);
    paintNetworkImagePlaceholder(painter, QRectF(rect()), symbol);
}
