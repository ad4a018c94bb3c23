#include "app/presentation/components/fill_on_this_thread.h"

#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <functional>

#include <gtest/gtest.h>

namespace {

struct FillCase {
    const char* name;
    qreal scale;
    QPointF offset;
    QBrush brush;
    bool clipped;
};

QImage painted(const FillCase& c, bool inBands)
{
    QImage image(420, 260, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(40, 90, 160));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(c.offset);
    painter.scale(c.scale, c.scale);
    if (c.clipped)
        painter.setClipRect(QRectF(30.3, 12.6, 150.2, 41.7));
    QPainterPath path;
    path.addRoundedRect(QRectF(10.5, 7.25, 300.3, 54.6), 27, 27);
    path.addEllipse(QRectF(20.2, 70.7, 90.4, 33.1));
    if (inBands)
        fillPathOnThisThread(painter, path, c.brush);
    else
        painter.fillPath(path, c.brush);
    return image;
}

// By how much at most one channel of a pixel differs.
int largestDifference(const QImage& a, const QImage& b)
{
    int most = 0;
    for (int y = 0; y < a.height(); ++y) {
        const auto* left = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* right = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            if (left[x] == right[x])
                continue;
            for (int shift : {0, 8, 16, 24})
                most = std::max(most, std::abs(int((left[x] >> shift) & 0xFF) - int((right[x] >> shift) & 0xFF)));
        }
    }
    return most;
}

} // namespace

// Two bands that shared a line would blend a translucent colour twice there (even the faintest
// here changes a channel by 5), and a gap would leave a line unpainted: whatever the scale,
// offset or clip, the pixels are one fill's, but for the last bit of a rounding.
TEST(FillOnThisThread, GivesThePixelsOfOneFill)
{
    QLinearGradient gradient(0, 0, 0, 60);
    gradient.setColorAt(0, QColor(255, 255, 255, 200));
    gradient.setColorAt(1, QColor(0, 0, 0, 90));
    const FillCase cases[] = {
        {"translucent, whole pixels", 1.0, QPointF(0, 0), QColor(255, 255, 255, 230), false},
        {"translucent, half-pixel offset", 1.0, QPointF(3.5, 2.5), QColor(0, 0, 0, 18), false},
        {"scaled by 1.25", 1.25, QPointF(0.3, 0.7), QColor(255, 255, 255, 230), false},
        {"scaled by 1.75", 1.75, QPointF(0, 0), QColor(10, 200, 30, 120), false},
        {"scaled by 2", 2.0, QPointF(1, 1), QColor(0, 0, 0, 8), false},
        {"opaque", 1.5, QPointF(0, 0), QColor(250, 250, 250), false},
        {"a gradient", 1.25, QPointF(2.2, 1.1), QBrush(gradient), false},
        {"under the painter's clip", 1.25, QPointF(0, 0), QColor(255, 255, 255, 230), true},
    };
    for (const FillCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_LE(largestDifference(painted(c, true), painted(c, false)), 1);
    }
}

namespace {

// What is painted over a striped backdrop, on a device of the given pixel ratio, once or in bands.
struct BandCase {
    const char* name;
    qreal pixelRatio;
    QPoint offset;
    bool clipped;
    std::function<void(QPainter&)> paint;
};

QImage paintedInBands(const BandCase& c, bool inBands)
{
    QImage image(QSize(180, 320) * c.pixelRatio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(c.pixelRatio);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, (x / 3 + y / 5) % 2 ? qRgb(230, 230, 240) : qRgb(30, 60, 90));
    QPainter painter(&image);
    painter.translate(c.offset);
    if (c.clipped)
        painter.setClipRect(QRect(5, 40, 100, 130));
    const QRect area(0, 0, 160, 300);
    if (inBands)
        paintInBandsOnThisThread(painter, area, 90, [&] { c.paint(painter); });
    else
        c.paint(painter);
    return image;
}

} // namespace

// A translucent picture or line painted in bands: a line painted in two bands would blend twice,
// a gap would stay unpainted; the pixels are exactly one painting's.
TEST(PaintInBandsOnThisThread, GivesThePixelsOfOnePainting)
{
    QPixmap card(QSize(160, 300) * 2);
    card.setDevicePixelRatio(2);
    card.fill(Qt::transparent);
    {
        QPainter p(&card);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(220, 93, 42, 120), 1));
        p.setBrush(QColor(255, 255, 255, 200));
        p.drawRoundedRect(QRectF(0.5, 0.5, 159, 299), 14, 14);
    }
    QPixmap plainCard = card.scaled(card.size() / 2);
    plainCard.setDevicePixelRatio(1);
    const auto drawCard = [](const QPixmap& picture) { return [picture](QPainter& p) { p.drawPixmap(QPoint(0, 0), picture); }; };
    const auto line = [](QPainter& p) {
        p.setPen(QPen(QColor(128, 128, 128, 60), 1));
        p.drawLine(QPoint(1, 0), QPoint(1, 300));
    };
    const BandCase cases[] = {
        {"a picture", 1, QPoint(7, 9), false, drawCard(plainCard)},
        {"a picture of twice the pixels", 2, QPoint(3, 0), false, drawCard(card)},
        {"a picture under the painter's clip", 1, QPoint(0, 0), true, drawCard(plainCard)},
        {"a translucent line", 1, QPoint(10, 5), false, line},
        {"a translucent line, twice the pixels", 2, QPoint(10, 5), false, line},
        {"a fractional ratio: painted once", 1.25, QPoint(0, 0), false, line},
    };
    for (const BandCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(paintedInBands(c, true), paintedInBands(c, false));
    }
}
