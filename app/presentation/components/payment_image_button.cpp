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
    return QSize(4 * kTileWidth + 2 * kLabelPadding, kTileHeight);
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
    const QRectF tile(std::max(0.0, (share - kTileWidth) / 2), (height() - kTileHeight) / 2.0, kTileWidth, kTileHeight);
    QPainterPath tileShape;
    tileShape.addRoundedRect(tile, kRadius, kRadius);
    painter.fillPath(tileShape, appColor);
    const QColor tint = m_options.color.value_or(Qt::white);
    const QRectF symbolBox = tile.adjusted(14, 8, -14, -8);
    QPixmap symbol = !m_picture.isNull() ? m_picture
                   : m_options.icon      ? m_options.icon->pixmap(symbolBox.size().toSize(), devicePixelRatioF())
                                         : QPixmap();
    if (!symbol.isNull()) {
        symbol = tintedPixmap(symbol, tint);
        const QSizeF fitted = QSizeF(symbol.size() / symbol.devicePixelRatio()).scaled(symbolBox.size(), Qt::KeepAspectRatio);
        painter.drawPixmap(QRectF(symbolBox.center() - QPointF(fitted.width() / 2, fitted.height() / 2), fitted), symbol,
                           QRectF(symbol.rect()));
    }

    // Right three shares: the label.
    painter.setPen(palette().color(QPalette::WindowText));
    const QRectF labelBox(share + kLabelPadding, 0, 3 * share - 2 * kLabelPadding, height());
    painter.drawText(labelBox, Qt::AlignCenter | Qt::TextWordWrap, m_options.label);
}
