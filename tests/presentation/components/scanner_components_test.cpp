// The pieces of the camera scanner pages: the overlay's pixels, the decoder on pictures of the
// formats it reads, the scan window's crop, the bar's controls over a scripted camera, and the
// keyboard-aware tie to the scanner presence service.
#include "app/presentation/components/rich_keyboard_aware_mixin.h"
#include "app/presentation/components/scanner_controls.h"
#include "app/presentation/components/scanner_overlay.h"
#include "app/services/scanner/barcode_decoder.h"
#include "app/services/scanner/barcode_scanner_presence_service.h"
#include "app/services/scanner/camera_scanner.h"
#include "app/utils/unawaited.h"
#include "support/camera_fakes.h"
#include "support/manual_clock.h"
#include "support/wait_until.h"

#include <QImage>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

TEST(ScannerOverlay, DimsOutsideTheWindowAndOutlinesIt)
{
    // The window is a square of 270 centred across the view, (400 - 270) / 2 = 65. Its centre is
    // at y = 195 + 135 = 330, above the view's middle at 400.
    const QRectF window = ScannerOverlay::scanWindowFor(QSizeF(400, 800));
    EXPECT_EQ(window, QRectF(65, 195, 270, 270));
    QImage picture(400, 800, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::white);
    {
        // The scope ends the painter before the pixels are read.
        QPainter painter(&picture);
        ScannerOverlay(window, 15).paint(painter, picture.size());
    }
    EXPECT_EQ(picture.pixelColor(200, 330), QColor(Qt::white)); // the centre, untouched
    // An alpha near 127 on a picture that was opaque white shows that the dimming replaces the
    // pixels' alpha; blending over them would have left it at 255. The last two points lie just
    // beyond the window's left and bottom edges, 65 and 465.
    for (const QPoint outside : {QPoint(10, 10), QPoint(200, 100), QPoint(390, 790), QPoint(30, 330), QPoint(200, 470)})
        EXPECT_NEAR(picture.pixelColor(outside).alpha(), 127, 2) << outside.x() << "," << outside.y();
    EXPECT_EQ(picture.pixelColor(200, 195).rgba(), 0xFFDC5D2Au); // the outline, on the window's top edge
    EXPECT_EQ(picture.pixelColor(335, 330).rgba(), 0xFFDC5D2Au);
    // This pixel is inside the window's rectangle but cut off by the radius of 15, so it must be
    // dimmed and not left opaque.
    EXPECT_LT(picture.pixelColor(66, 196).alpha(), 200); // the rounded corner lies outside
}

TEST(BarcodeDecoder, ReadsTheFormatsOfTheScannerPages)
{
    struct Case {
        ZXing::BarcodeFormat format;
        const char* text;
        const char* read;
    };
    const Case cases[] = {
        {ZXing::BarcodeFormat::EAN13, "0123456789012", "123456789012"}, // read as its UPC-A form
        {ZXing::BarcodeFormat::EAN13, "4006381333931", "4006381333931"},
        {ZXing::BarcodeFormat::EAN8, "96385074", "96385074"},
        {ZXing::BarcodeFormat::Code128, "FT33-AB", "FT33-AB"},
        {ZXing::BarcodeFormat::Code39, "CC33", "CC33"},
    };
    for (const Case& c : cases) {
        const QList<ScannedCode> codes = BarcodeDecoder::decode(camera_pictures::linear(c.format, c.text));
        // Exactly one code per picture, checked fatally because the next line reads the first
        // entry.
        ASSERT_EQ(codes.size(), 1) << c.text;
        EXPECT_EQ(codes[0].rawValue, QString::fromUtf8(c.read));
    }
    EXPECT_EQ(BarcodeDecoder::decode(camera_pictures::qr(QStringLiteral("Carte fidélité 42")))[0].rawValue, "Carte fidélité 42");
    // A null picture and a blank one both give an empty list, so callers need no check of their
    // own before decoding.
    EXPECT_TRUE(BarcodeDecoder::decode(QImage()).isEmpty());
    QImage blank(200, 200, QImage::Format_RGB32);
    blank.fill(Qt::white);
    EXPECT_TRUE(BarcodeDecoder::decode(blank).isEmpty());
}

TEST(CameraScanner, ReadsOnlyUnderTheScanWindowAndReportsACodeOnce)
{
    // A 640 × 480 picture in a 400 × 600 view: shown 400 × 300 at the top, scale 0.625.
    EXPECT_EQ(CameraScanner::shownRect(QSizeF(640, 480), QSizeF(400, 600)), QRectF(0, 0, 400, 300));
    // The smaller scale wins: 400 / 640 = 0.625 against 600 / 480 = 1.25, giving 300 × 400. Spare
    // width is split, (600 - 300) / 2 = 150 on each side, whereas spare height is left at the
    // bottom.
    EXPECT_EQ(CameraScanner::shownRect(QSizeF(480, 640), QSizeF(600, 400)), QRectF(150, 0, 300, 400));
    // View coordinates are divided by the scale of 0.625 to get picture pixels: 100 becomes 160,
    // 50 becomes 80 and 200 becomes 320.
    EXPECT_EQ(CameraScanner::cropFor(QSize(640, 480), QRectF(100, 50, 200, 200), QSizeF(400, 600)), QRect(160, 80, 320, 320));
    // An empty window means no restriction: the whole picture is read.
    EXPECT_EQ(CameraScanner::cropFor(QSize(640, 480), QRectF(), QSizeF(400, 600)), QRect(0, 0, 640, 480));

    ManualClock clock;
    auto made = std::make_unique<ScriptedFrameSource>();
    // The scanner takes ownership of the source; this plain pointer stays usable for as long as
    // the scanner lives.
    ScriptedFrameSource* source = made.get();
    CameraScanner scanner(std::move(made), clock);
    QSignalSpy captures(&scanner, &CameraScanner::captured);
    const QSize view(400, 600);
    const QRectF window(65, 100, 270, 270);
    scanner.setScanWindow(window, QSizeF(view));
    const QImage code = camera_pictures::qr(QStringLiteral("FID-0042"));

    source->feed(camera_pictures::frameWith(view, window, code)); // not started: shown, not read
    EXPECT_FALSE(scanner.lastFrame().isNull());
    unawaited(scanner.start());
    ASSERT_TRUE(scanner.isRunning() && scanner.isInitialized());

    // The code outside the window is not read.
    const QImage outside = camera_pictures::frameWith(view, QRectF(65, 400, 190, 190), code);
    int frames = 0;
    // feedUntil also succeeds when the 200 frames run out, so the second check is what tells a
    // capture from the limit. It has to come after the feeding.
    EXPECT_FALSE(ScriptedFrameSource::feedUntil(outside, [&] { return ++frames > 200 || !captures.isEmpty(); }) && !captures.isEmpty());
    // Held in front of the camera, the code is reported once.
    const QImage inside = camera_pictures::frameWith(view, window, code);
    ASSERT_TRUE(ScriptedFrameSource::feedUntil(inside, [&] { return !captures.isEmpty(); }));
    frames = 0;
    // Feeds some 200 more frames of the same code, with no early stop, to give a repeated report
    // every chance to appear.
    ScriptedFrameSource::feedUntil(inside, [&] { return ++frames > 200; });
    EXPECT_EQ(captures.size(), 1);
    EXPECT_EQ(scanner.lastCapture()[0].rawValue, "FID-0042");
    frames = 0;
    // Frames without a code are what allow the same code to be reported again. The manual clock is
    // never advanced in this test, so elapsed time plays no part.
    ScriptedFrameSource::feedUntil(camera_pictures::frameWith(view, window, QImage()), [&] { return ++frames > 200; }); // taken away...
    EXPECT_TRUE(ScriptedFrameSource::feedUntil(inside, [&] { return captures.size() == 2; })); // ...and shown again
}

TEST(CameraScanner, GivesUpAfterThreeAttemptsAndKeepsTheError)
{
    ManualClock clock;
    auto made = std::make_unique<ScriptedFrameSource>();
    made->refuses = true;
    ScriptedFrameSource* source = made.get();
    CameraScanner scanner(std::move(made), clock);
    // The first attempt is made at once and each retry comes 350 ms after the last failure: still
    // one start at 349 ms, two at 350, three at 700. Five more seconds bring no fourth.
    unawaited(scanner.start());
    EXPECT_EQ(source->starts, 1);
    clock.advance(std::chrono::milliseconds(349));
    EXPECT_EQ(source->starts, 1);
    clock.advance(std::chrono::milliseconds(1));
    EXPECT_EQ(source->starts, 2);
    clock.advance(std::chrono::milliseconds(350));
    EXPECT_EQ(source->starts, 3);
    clock.advance(std::chrono::seconds(5));
    EXPECT_EQ(source->starts, 3);
    // The error is read only after the last attempt, and must still say why the source refused.
    ASSERT_TRUE(scanner.error());
    EXPECT_EQ(scanner.error()->kind, CameraFrameSource::Failure::permissionDenied);
    EXPECT_EQ(ScannerErrorWidget::title(scanner.error()->kind), "Permission denied");

    auto none = std::make_unique<ScriptedFrameSource>();
    none->available = false;
    // A source that is not available is reported from construction on, without any call to start.
    CameraScanner without(std::move(none), clock);
    ASSERT_TRUE(without.error());
    EXPECT_EQ(without.error()->kind, CameraFrameSource::Failure::unsupported);
    EXPECT_FALSE(without.isInitialized());
}

TEST(ScannerControls, FollowTheCameraState)
{
    ManualClock clock;
    auto made = std::make_unique<ScriptedFrameSource>();
    ScriptedFrameSource* source = made.get();
    CameraScanner scanner(std::move(made), clock);
    // Declared after the scanner, so the bar and the controls it owns are destroyed first and
    // never outlive the camera they follow.
    QWidget bar;
    auto* startStop = new StartStopMobileScannerButton(scanner, &bar);
    auto* switcher = new SwitchCameraButton(scanner, &bar);
    auto* torch = new ToggleFlashlightButton(scanner, &bar);
    auto* label = new ScannedBarcodeLabel(&scanner, &bar);
    label->resize(200, 40);
    // A child of a hidden widget is never visible, so the isVisible checks below mean something
    // only once the bar is shown.
    bar.show();

    EXPECT_EQ(startStop->toolTip(), "Start");
    EXPECT_FALSE(switcher->isVisible());
    EXPECT_FALSE(torch->isVisible());
    EXPECT_EQ(label->text(), "Scan something !");

    startStop->click();
    ASSERT_TRUE(source->running);
    EXPECT_EQ(startStop->toolTip(), "Stop");
    EXPECT_FALSE(switcher->isVisible()); // one camera
    EXPECT_TRUE(torch->isVisible());
    EXPECT_FALSE(torch->isEnabled()); // no torch: grey, cannot be pressed

    source->count = -1; // unknown: the switch shows
    source->torchState = CameraFrameSource::Torch::off;
    // The fields above are set directly on the fake, so the controls learn of the change only
    // through this signal.
    emit source->stateChanged();
    EXPECT_TRUE(switcher->isVisible());
    ASSERT_TRUE(torch->isEnabled());
    torch->click();
    EXPECT_EQ(source->torchState, CameraFrameSource::Torch::on);

    startStop->click();
    EXPECT_FALSE(source->running);
    EXPECT_FALSE(torch->isVisible());
}

TEST(RichKeyboardAwareMixin, RebuildsWhileTheScreenLivesOneListenerEach)
{
    // One instance shared by the whole program, so a listener left behind by a closed screen would
    // go on being called.
    auto& service = BarcodeScannerPresenceService::instance();
    int firstBuilds = 0;
    int secondBuilds = 0;
    auto first = std::make_unique<QWidget>();
    auto second = std::make_unique<QWidget>();
    // Held by pointer so that the test can destroy it after its widget, the reverse of the usual
    // order.
    auto firstMixin = std::make_unique<RichKeyboardAwareMixin>(first.get(), [&] { ++firstBuilds; });
    RichKeyboardAwareMixin secondMixin(second.get(), [&] { ++secondBuilds; });
    emit service.changed();
    EXPECT_EQ(firstBuilds, 1);
    EXPECT_EQ(secondBuilds, 1);
    // The mixin is still alive here, yet the next change must not run its rebuild, since the
    // widget it would rebuild is gone. The other screen keeps listening and reaches 2.
    first.reset(); // the screen goes before its part
    emit service.changed();
    firstMixin.reset();
    EXPECT_EQ(firstBuilds, 1); // closed: nothing after
    EXPECT_EQ(secondBuilds, 2);
}
