/*
 * Draws pictures of codes and feeds them to the scripted camera made last. A picture from qr() or
 * linear() goes through frameWith(), which sets it into a camera-sized frame, and feedUntil()
 * hands that frame over until the scanner has done what the test waits for.
 */
#include "support/camera_fakes.h"

#include "app/utils/qr_code.h"
#include "support/wait_until.h"

#include <ZXing/BitMatrix.h>
#include <ZXing/MultiFormatWriter.h>

#include <QPainter>

bool ScriptedFrameSource::feedUntil(const QImage& frame, const std::function<bool()>& condition)
{
    return waitUntil(
        [&] {
            // `last` is read anew in each round, so a source made or replaced during the wait gets
            // the frame too.
            if (last)
                last->feed(frame);
            return condition();
        },
        30000); // a frame is decoded on a busy machine too
}

namespace camera_pictures {

QImage qr(const QString& text)
{
    const std::optional<QrCode> code = QrCode::encode(text);
    // A text that cannot be encoded gives a null picture, for which frameWith() leaves the window
    // blank.
    if (!code)
        return {};
    // Each module is 6 pixels wide, with 4 empty modules on each side: a code of 21 modules gives
    // (21 + 8) * 6 = 174 pixels, its first module at 24.
    const int module = 6;
    QImage picture((code->size() + 8) * module, (code->size() + 8) * module, QImage::Format_RGB32);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    for (int y = 0; y < code->size(); ++y)
        for (int x = 0; x < code->size(); ++x)
            if (code->isDark(x, y))
                painter.fillRect((x + 4) * module, (y + 4) * module, module, module, Qt::black);
    return picture;
}

QImage linear(ZXing::BarcodeFormat format, const std::string& text)
{
    const ZXing::BitMatrix bits = ZXing::MultiFormatWriter(format).setMargin(12).encode(text, 220, 90);
    // Sized from the matrix, since the writer may return one larger than the size asked for.
    QImage picture(bits.width(), bits.height(), QImage::Format_RGB32);
    for (int y = 0; y < bits.height(); ++y)
        for (int x = 0; x < bits.width(); ++x)
            picture.setPixel(x, y, bits.get(x, y) ? 0xFF000000 : 0xFFFFFFFF);
    return picture;
}

QImage frameWith(const QSize& size, const QRectF& window, const QImage& code)
{
    QImage frame(size, QImage::Format_RGB32);
    frame.fill(QColor(70, 80, 90));
    QPainter painter(&frame);
    painter.fillRect(window, Qt::white);
    if (!code.isNull()) {
        // The code fills at most 85 % of the window and keeps its shape: a square code in a 300 by
        // 200 window is fitted into 255 by 170, so it is drawn 170 by 170, 65 from the left edge
        // and 15 from the top.
        const QSizeF shown = QSizeF(code.size()).scaled(window.size() * 0.85, Qt::KeepAspectRatio);
        painter.drawImage(QRectF(window.center() - QPointF(shown.width() / 2, shown.height() / 2), shown), code);
    }
    return frame;
}

} // namespace camera_pictures
