#pragma once

// Pictures from the network for picture views and for the item delegates of list views.
//
// NetworkImageLoader is the one loader of the process. It fetches a picture once through the
// shared network client (HttpTransport), decodes it on a worker thread straight at the size it
// is shown at (covering the box and cropped to it), and keeps it in the ImageCache under its
// address and size. An empty address, a failed request, a status other than 200 or bytes that
// do not decode give the application's picture "assets/images/marchant.png" instead, at the
// same size; nothing is reported.
//
// A picture view asks with picture(); a delegate asks from paint() for the rows it paints (so
// only visible rows ask) and repaints when ready() names the address and size it asked for:
//
//     void paint(QPainter* p, const QStyleOptionViewItem& o, const QModelIndex& i) const override {
//         const QSize box = QSize(80, 80) * dpr;
//         if (auto pixmap = NetworkImageLoader::instance().picture(url(i), box)) p->drawPixmap(r, *pixmap);
//         else paintNetworkImagePlaceholder(*p, r, colour);
//     }
//     connect(&NetworkImageLoader::instance(), &NetworkImageLoader::ready, view, [=](auto& url, auto& size) {
//         ... view->update(rect of the rows showing url) ...
//     });

#include <QColor>
#include <QHash>
#include <QObject>
#include <QPixmap>
#include <QPointer>
#include <QSet>
#include <QSize>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <optional>

class QAbstractItemView;
class QPainter;

class NetworkImageLoader : public QObject {
    Q_OBJECT
public:
    static inline const QString kFallbackAsset = QStringLiteral("assets/images/marchant.png");
    // The side of the application's picture in pixels: drawn larger, it blurs.
    static constexpr int kFallbackPixels = 128;

    static NetworkImageLoader& instance();

    // The picture of address at size (device pixels) when it is ready; otherwise starts loading
    // it (once, however often it is asked) and gives none: ready() follows.
    std::optional<QPixmap> picture(const QString& address, const QSize& size);
    // The image cache's key of a picture.
    static QString cacheKey(const QString& address, const QSize& size);
    // How many pictures are being fetched or decoded now.
    int pendingCount() const { return int(m_pending.size()); }
    // Whether the picture of address at size is the application's picture, given in its place.
    bool gaveFallback(const QString& address, const QSize& size) const { return m_fallbacks.contains(cacheKey(address, size)); }

signals:
    void ready(const QString& address, const QSize& size);

private:
    NetworkImageLoader();
    QCoro::Task<> load(QString address, QSize size);

    QHash<QString, bool> m_pending; // cache keys being loaded
    QSet<QString> m_fallbacks;      // cache keys that hold the application's picture
    // Started when the last pending picture is in: once nothing more was asked for a while,
    // what the decoding and the pictures the cache let go freed is given back to the system.
    QTimer m_quietAfterLoading;
};

// The rows of a list view that painted without their picture: each is repainted once the picture
// it asked for is ready. A delegate notes a row from paint().
class NetworkImageRows : public QObject {
    Q_OBJECT
public:
    explicit NetworkImageRows(QAbstractItemView* view);
    // Notes that row waits for the picture of address at size (device pixels), unless it is kept.
    void note(const QString& address, const QSize& size, int row);

private:
    QPointer<QAbstractItemView> m_view;
    QHash<QString, QSet<int>> m_waiting; // picture cache key -> rows that asked
};

// What a picture box shows while its picture loads: a picture symbol in its centre.
void paintNetworkImagePlaceholder(QPainter& painter, const QRectF& box, const QColor& color);

// The application's picture standing in for one that cannot be had, in box's centre at a size its
// pixels hold (at most largestSide, at most kFallbackPixels device pixels), never blown up to the
// box. False while it is not decoded yet (it is being loaded then: ready() follows).
bool paintFallbackPicture(QPainter& painter, const QRect& box, qreal devicePixelRatio, int largestSide);

// A picture view: the picture of an address filling the view (covered and cropped), with rounded
// corners, the placeholder while it loads and the application's picture when it cannot be had.
class NetworkImageView : public QWidget {
    Q_OBJECT
public:
    explicit NetworkImageView(const QString& address = {}, int cornerRadius = 0, QWidget* parent = nullptr);

    void setAddress(const QString& address);
    QString address() const { return m_address; }
    // Whether the picture (or the application's picture in its place) is shown.
    bool isLoaded() const;
    // Shows the application's picture, when it stands in, at side × side in the view's centre
    // instead of covering the view (0: covering, the default).
    void setFallbackSide(int side) { m_fallbackSide = side; }
    bool showsFallback() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QSize pixelSize() const;

    QString m_address;
    int m_radius;
    int m_fallbackSide = 0;
};
