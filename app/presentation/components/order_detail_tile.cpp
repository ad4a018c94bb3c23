#include "app/presentation/components/order_detail_tile.h"

#include "app/utils/locale_format.h"
#include "app/utils/num_format.h"

#include "app/config/app_localizations.h"
#include "app/presentation/components/network_image.h"
#include "app/presentation/components/order_tile.h"
#include "app/presentation/components/tile_painting.h"
#include "app/utils/image_cache.h"

#include <QAbstractItemView>
#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {

bool french(const QString& language)
{
    return language != QLatin1String("en");
}

} // namespace

qint64 OrderDetailTile::rounded(double value)
{
    return std::isfinite(value) ? qint64(std::round(value)) : 0;
}

QString OrderDetailTile::unitPriceText(const OrderProductModel& line)
{
    return NumFormat::money(double(rounded(line.sellingprice.toDouble())));
}

QString OrderDetailTile::quantityText(const OrderProductModel& line)
{
    return QStringLiteral("x") + QString::number(rounded(line.quantity.toDouble()));
}

std::optional<QString> OrderDetailTile::variantText(const OrderProductModel& line, const QString& language)
{
    if (!line.variant || line.variant->isEmpty())
        return std::nullopt;
    return (french(language) ? QStringLiteral("Variante(s)") : QStringLiteral("Variant(s)")) + QStringLiteral(": ") + *line.variant;
}

QString OrderDetailTile::supplementsTitle(const QString& language)
{
    return (french(language) ? QStringLiteral("Supplément(s)") : QStringLiteral("Supplement(s)")) + QStringLiteral(":");
}

QStringList OrderDetailTile::supplementChips(const OrderProductModel& line)
{
    QStringList chips;
    for (const SupplementModel& supplement : line.supplements)
        chips << QString::number(rounded(supplement.quantity.toDouble())) + QStringLiteral(" × ") + supplement.suplementProductName;
    return chips;
}

std::optional<QString> OrderDetailTile::commentTitle(const OrderProductModel& line, const QString& language)
{
    if (line.productComment == QLatin1String("Pas de commentaire"))
        return std::nullopt;
    return (french(language) ? QStringLiteral("Commentaire") : QStringLiteral("Comment")) + QStringLiteral(":");
}

QString OrderDetailTile::totalText(const OrderProductModel& line, const QString& language)
{
    return (french(language) ? QStringLiteral("Prix total") : QStringLiteral("Total price")) + QStringLiteral(": ")
         + NumFormat::money(double(rounded(line.productAmount.toDouble())));
}

int OrderDetailTile::draw(QPainter* painter, const QRect& rect, const QPalette& palette, const QFont& baseFont,
                          qreal pixelRatio, QRect* pictureArea) const
{
    using namespace TilePainting;
    const QString language = AppLocalizations::of().languageCode();
    const QColor text = palette.color(QPalette::WindowText);
    const QColor soft = withOpacity(text, 0.06);
    const QRect inner = rect.adjusted(kPadding, kPadding, -kPadding, -kPadding);

    if (painter) {
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(QPen(withOpacity(text, 0.12), 1));
        painter->setBrush(palette.color(QPalette::Base));
        painter->drawRoundedRect(QRectF(rect).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
        painter->restore();
    }

    // The picture.
    const QRect picture(inner.left(), inner.top(), kPictureSide, kPictureSide);
    if (pictureArea)
        *pictureArea = picture;
    if (painter) {
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        QPainterPath clip;
        clip.addRoundedRect(QRectF(picture), 10, 10);
        painter->setClipPath(clip);
        painter->fillPath(clip, soft);
        const std::optional<QPixmap> pixmap
            = NetworkImageLoader::instance().picture(pictureAddress(line), picture.size() * pixelRatio);
        if (pixmap)
            painter->drawPixmap(picture, *pixmap);
        else
            paintNetworkImagePlaceholder(*painter, QRectF(picture), withOpacity(text, 0.4));
        painter->restore();
    }

    // Beside it: the name, then the unit price and the quantity.
    const int left = picture.right() + 1 + 12;
    const int width = inner.right() + 1 - left;
    int y = inner.top();
    y += wrappedText(painter, QRect(left, y, width, 0), line.productName, font(baseFont, 15, QFont::Bold), text, 2) + 6;
    const QFont labelFont = font(baseFont, 12, QFont::DemiBold);
    const QSize price = pill(painter, QPoint(left, y), unitPriceText(line), labelFont, text, withOpacity(text, 0.08));
    pill(painter, QPoint(left + price.width() + 6, y), quantityText(line), labelFont, Qt::white, OrderTile::kAccent);
    y = std::max(y + price.height(), picture.bottom() + 1);

    const QFont boxFont = font(baseFont, 12);
    const QFont boxTitle = font(baseFont, 12, QFont::Bold);
    const int boxWidth = inner.width();
    if (const std::optional<QString> variant = variantText(line, language)) {
        y += 8;
        const int height = wrappedText(nullptr, QRect(0, 0, boxWidth - 20, 0), *variant, boxFont, text) + 12;
        box(painter, QRect(inner.left(), y, boxWidth, height), soft);
        wrappedText(painter, QRect(inner.left() + 10, y + 6, boxWidth - 20, 0), *variant, boxFont, text);
        y += height;
    }

    if (const QStringList chips = supplementChips(line); !chips.isEmpty()) {
        y += 8;
        // The chips wrap onto as many rows as they need.
        const auto layChips = [&](QPainter* target, int top) {
            int x = inner.left() + 10;
            int rowTop = top;
            int rowHeight = 0;
            for (const QString& chip : chips) {
                const QSize size = pill(nullptr, {}, chip, boxFont, text, {});
                if (x > inner.left() + 10 && x + size.width() > inner.left() + boxWidth - 10) {
                    x = inner.left() + 10;
                    rowTop += rowHeight + 6;
                }
                pill(target, QPoint(x, rowTop), chip, boxFont, text, palette.color(QPalette::Base), withOpacity(text, 0.15));
                x += size.width() + 6;
                rowHeight = size.height();
            }
            return rowTop + rowHeight - top;
        };
        const int titleHeight = QFontMetrics(boxTitle).height();
        const int height = 6 + titleHeight + 6 + layChips(nullptr, 0) + 8;
        box(painter, QRect(inner.left(), y, boxWidth, height), soft);
        wrappedText(painter, QRect(inner.left() + 10, y + 6, boxWidth - 20, 0), supplementsTitle(language), boxTitle, text, 1);
        layChips(painter, y + 6 + titleHeight + 6);
        y += height;
    }

    if (const std::optional<QString> title = commentTitle(line, language)) {
        y += 8;
        const int titleHeight = QFontMetrics(boxTitle).height();
        const int textHeight = wrappedText(nullptr, QRect(0, 0, boxWidth - 20, 0), line.productComment, boxFont, text);
        const int height = 6 + titleHeight + 2 + textHeight + 6;
        box(painter, QRect(inner.left(), y, boxWidth, height), withOpacity(QColor::fromRgba(0xFFFFC107), 0.18));
        wrappedText(painter, QRect(inner.left() + 10, y + 6, boxWidth - 20, 0), *title, boxTitle, text, 1);
        wrappedText(painter, QRect(inner.left() + 10, y + 6 + titleHeight + 2, boxWidth - 20, 0), line.productComment, boxFont, text);
        y += height;
    }

    // A divider, then the line's total.
    y += 8;
    if (painter)
        painter->fillRect(QRect(inner.left(), y, boxWidth, 1), withOpacity(text, 0.12));
    y += 8;
    y += wrappedText(painter, QRect(inner.left(), y, boxWidth, 0), totalText(line, language), font(baseFont, 14, QFont::Bold),
                     OrderTile::kAccent, 1);
    return y + kPadding - rect.top();
}

OrderLineListModel::OrderLineListModel(QObject* parent)
    : RecordListModel<OrderProductModel>([](const OrderProductModel& line) -> QString { return line.productName; }, parent)
{
}

OrderDetailTileDelegate::OrderDetailTileDelegate(QAbstractItemView* view) : QStyledItemDelegate(view), m_view(view), m_pictures(view) {}

void OrderDetailTileDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const OrderProductModel* line = OrderLineListModel::recordAt(index);
    if (!line)
        return;
    const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    const OrderDetailTile tile(*line);
    const QSize pictureSize = QSize(OrderDetailTile::kPictureSide, OrderDetailTile::kPictureSide) * ratio;
    m_pictures.note(OrderDetailTile::pictureAddress(*line), pictureSize, index.row());
    tile.draw(painter, option.rect.adjusted(0, 0, 0, -kSpacing), option.palette, option.font, ratio);
}

QSize OrderDetailTileDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const OrderProductModel* line = OrderLineListModel::recordAt(index);
    if (!line)
        return {};
    int width = option.rect.width();
    if (m_view)
        width = m_view->viewport()->width();
    const int height = OrderDetailTile(*line).draw(nullptr, QRect(0, 0, std::max(width, 260), 0), option.palette, option.font, 1.0);
    return QSize(width, height + kSpacing);
}
