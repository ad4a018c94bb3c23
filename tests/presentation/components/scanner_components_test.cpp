#include "app/presentation/components/rich_keyboard_aware_mixin.h"
#include "app/presentation/components/scanner_overlay.h"
#include "app/services/scanner/barcode_scanner_presence_service.h"

#include <QImage>
#include <QPainter>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

TEST(ScannerOverlay, DimsOutsideTheWindowAndOutlinesIt)
{
    const QRectF window = ScannerOverlay::scanWindowFor(QSizeF(400, 800));
    EXPECT_EQ(window, QRectF(65, 195, 270, 270));
    QImage picture(400, 800, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::white);
    {
        QPainter painter(&picture);
        ScannerOverlay(window, 15).paint(painter, picture.size());
    }
    EXPECT_EQ(picture.pixelColor(200, 330), QColor(Qt::white)); // the centre, untouched
    for (const QPoint outside : {QPoint(10, 10), QPoint(200, 100), QPoint(390, 790), QPoint(30, 330)})
        EXPECT_NEAR(picture.pixelColor(outside).alpha(), 127, 2) << outside.x() << "," << outside.y();
    EXPECT_EQ(picture.pixelColor(200, 195).rgba(), 0xFFDC5D2Au); // the outline, on the window's top edge
    EXPECT_EQ(picture.pixelColor(335, 330).rgba(), 0xFFDC5D2Au);
    // The rounded corner lies outside the window: dimmed.
    EXPECT_LT(picture.pixelColor(66, 196).alpha(), 200);
}

TEST(RichKeyboardAwareMixin, RebuildsWhileTheScreenLivesOneListenerEach)
{
    auto& service = BarcodeScannerPresenceService::instance();
    int firstBuilds = 0;
    int secondBuilds = 0;
    auto first = std::make_unique<QWidget>();
    auto second = std::make_unique<QWidget>();
    auto firstMixin = std::make_unique<RichKeyboardAwareMixin>(first.get(), [&] { ++firstBuilds; });
    RichKeyboardAwareMixin secondMixin(second.get(), [&] { ++secondBuilds; });
    emit service.changed();
    EXPECT_EQ(firstBuilds, 1);
    EXPECT_EQ(secondBuilds, 1);
    firstMixin.reset();
    first.reset();
    emit service.changed();
    EXPECT_EQ(firstBuilds, 1); // closed: nothing after
    EXPECT_EQ(secondBuilds, 2);
}
