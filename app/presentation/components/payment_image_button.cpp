/*
 * Paints a payment choice as one clickable row and keeps its symbol ready between paints. The
 * constructor loads the picture and wires the click; paintEvent then draws the row, the tile and
 * the label, and asks preparedSymbol for the tile's image. That image is scaled and tinted again
 * only when the box size or the screen's pixel ratio changes.
 */
#include "app/presentation/components/payment_image_button.h"

#include "app/config/app_colors.h"
#include "app/presentation/components/asset_image.h"
#include "app/presentation/components/tinted_pixmap.h"

#include <QPainter>
#include <QPainterPath>

namespace {

constexpr qreal kRadius = 12;
constexpr int kLabelPadding = 10;

} // namespace

PaymentImageButton::PaymentImageButton(Options options, QWidget* parent)
    : QAbstractButton(parent)
    , m_options(std::move(options))
{
    setObjectName(QStringLiteral("paymentImageButton"));
    setCursor(Qt::PointingHandCursor);
    setText(m_options.label);
    setAccessibleName(m_options.label);
    if (m_options.assetPath)
        m_picture = loadAssetImage(*m_options.assetPath);
    if (m_options.onTap)
        connect(this, &QAbstractButton::clicked, this, [this] { m_options.onTap(); });
}

QSize PaymentImageButton::sizeHint() const
{
    // Gives 280 × 50, so that a quarter of the width is 70 and holds the 65-wide tile.
    return QSize(4 * kTileWidth + 2 * kLabelPadding, kTileHeight);
}

const QPixmap& PaymentImageButton::preparedSymbol(const QSizeF& box)
{
    const qreal ratio = devicePixelRatioF();
    // The ratio starts at 0, which no screen has, so the first call prepares the symbol. An empty
    // result is remembered in the same way.
    if (m_symbolRatio == ratio && m_symbolBox == box)
        return m_symbol;
    m_symbolRatio = ratio;
    m_symbolBox = box;
    // The picture comes before the icon; the icon serves when no picture was given or when it
    // loaded as null.
    const QPixmap source = !m_picture.isNull() ? m_picture
                         : m_options.icon      ? m_options.icon->pixmap(box.toSize(), ratio)
                                               : QPixmap();
    if (source.isNull()) {
        m_symbol = QPixmap();
        return m_symbol;
    }
    // Scaled to the box once, at the screen's pixel ratio, then tinted: every paint draws it as it is.
    const QSizeF fitted = QSizeF(source.size() / source.devicePixelRatio()).scaled(box, Qt::KeepAspectRatio);
    // The fit is worked out in logical units, then multiplied into pixels: a 100 × 50 picture in a
    // 37 × 34 box fits as 37 × 18.5, which at ratio 2 is 74 × 37 pixels.
    QPixmap scaled = source.scaled((fitted * ratio).toSize(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
    scaled.setDevicePixelRatio(ratio);
    m_symbol = tintedPixmap(scaled, m_options.color.value_or(Qt::white));
    return m_symbol;
}

void PaymentImageButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QColor row = appColor;
    row.setAlphaF(isDown() ? 0.25 : 0.15);
    QPainterPath rowShape;
    rowShape.addRoundedRect(QRectF(rect()), kRadius, kRadius);
    painter.fillPath(rowShape, row);

    // Left share: the tile, centred in a quarter of the width.
    const qreal share = width() / 4.0;
    // In a row 400 wide the share is 100 and the tile starts at 17.5. When the share is narrower
    // than the tile, the tile stays at the left edge.
    const QRectF tile(std::max(0.0, (share - kTileWidth) / 2), (height() - kTileHeight) / 2.0, kTileWidth, kTileHeight);
    QPainterPath tileShape;
    tileShape.addRoundedRect(tile, kRadius, kRadius);
    painter.fillPath(tileShape, appColor);
    const QRectF symbolBox = tile.adjusted(14, 8, -14, -8);
    const QPixmap& symbol = preparedSymbol(symbolBox.size());
    if (!symbol.isNull()) {
        // Centring needs the logical size, since the pixmap's own size is in pixels and would
        // shift it on a dense screen.
        const QSizeF fitted = symbol.deviceIndependentSize();
        painter.drawPixmap((symbolBox.center() - QPointF(fitted.width() / 2, fitted.height() / 2)).toPoint(), symbol);
    }

    // Right three shares: the label.
    painter.setPen(palette().color(QPalette::WindowText));
    const QRectF labelBox(share + kLabelPadding, 0, 3 * share - 2 * kLabelPadding, height());
    painter.drawText(labelBox, Qt::AlignCenter | Qt::TextWordWrap, m_options.label);
}
