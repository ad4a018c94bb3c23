/*
 * Lays out and paints one product line of an order as a card for a list view. The same draw code
 * serves twice: sizeHint runs it without a painter to learn the height, and paint runs it with
 * one, so positions must advance alike in both. Small static functions turn the line's fields into
 * display texts, and draw leaves out the optional parts for which they give nothing. A picture may
 * come late: paint notes the row, draw asks the loader, and the row is repainted when the picture
 * is ready.
 */
#include "app/presentation/components/order_detail_tile.h"

#include "app/utils/locale_format.h"
#include "app/utils/num_format.h"

#include "app/config/app_localizations.h"
#include "app/config/app_texts.h"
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

// The texts in the language given (not necessarily the one in force).
struct LanguageTexts {
    QString language;
    // Only the exact code "en" selects English; "fr", "en_US" or an empty code gives French.
    TextLanguage textLanguage() const { return language != QLatin1String("en") ? TextLanguage::french : TextLanguage::english; }
};

} // namespace

qint64 OrderDetailTile::rounded(double value)
{
    // NaN and infinities become 0, since converting them to an integer is undefined in C++. 2.5
    // gives 3 and -2.5 gives -3.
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
    const LanguageTexts texts{language};
    if (!line.variant || line.variant->isEmpty())
        return std::nullopt;
    return Texts::variantS(texts.textLanguage()) + QStringLiteral(": ") + *line.variant;
}

QString OrderDetailTile::supplementsTitle(const QString& language)
{
    const LanguageTexts texts{language};
    return Texts::supplementS(texts.textLanguage()) + QStringLiteral(":");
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
    // draw takes an empty result as the sign to show no comment at all. Blankness is judged after
    // trimming, while the backend's phrase must match the stored text exactly.
    const LanguageTexts texts{language};
    // No comment box for a line without one.
    if (line.productComment.trimmed().isEmpty() || line.productComment == QLatin1String("Pas de commentaire"))
        return std::nullopt;
    return Texts::comment(texts.textLanguage()) + QStringLiteral(":");
}

QString OrderDetailTile::totalText(const OrderProductModel& line, const QString& language)
{
    // The amount is the line's own productAmount; it is not worked out from the unit price and the
    // quantity.
    const LanguageTexts texts{language};
    return Texts::totalPrice(texts.textLanguage()) + QStringLiteral(": ")
         + NumFormat::money(double(rounded(line.productAmount.toDouble())));
}

int OrderDetailTile::draw(QPainter* painter, const QRect& rect, const QPalette& palette, const QFont& baseFont,
                          qreal pixelRatio, QRect* pictureArea) const
{
    using namespace TilePainting;
    const QString language = AppLocalizations::of().languageCode();
    const QColor text = palette.color(QPalette::WindowText);
    const QColor muted = withOpacity(text, 0.7);
    const QColor soft = withOpacity(text, 0.06);
    // Only the left, right and top edges of this area place the contents; the height of rect
    // matters to the card's outline alone. That lets sizeHint pass a rectangle of height 0.
    const QRect inner = rect.adjusted(kPadding, kPadding, -kPadding, -kPadding);

    if (painter) {
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(QPen(withOpacity(text, 0.12), 1));
        painter->setBrush(palette.color(QPalette::Base));
        // The half pixel inset centres the 1 px pen on pixels, so the border stays sharp and
        // inside rect.
        painter->drawRoundedRect(QRectF(rect).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
        painter->restore();
    }

    // The picture, small, on the left.
    const QRect picture(inner.left(), inner.top(), kPictureSide, kPictureSide);
    if (pictureArea)
        *pictureArea = picture;
    if (painter) {
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        // The clip rounds the corners of the square pixmap; restore() lifts it again before the
        // texts are drawn.
        QPainterPath clip;
        clip.addRoundedRect(QRectF(picture), 8, 8);
        painter->setClipPath(clip);
        painter->fillPath(clip, soft);
        // Asked for only when painting, so measuring a row starts no download. The size must equal
        // the one OrderDetailTileDelegate::paint notes, because it is part of the key under which
        // the row waits for its repaint.
        const std::optional<QPixmap> pixmap
            = NetworkImageLoader::instance().picture(pictureAddress(line), picture.size() * pixelRatio);
        if (pixmap)
            painter->drawPixmap(picture, *pixmap);
        else
            paintNetworkImagePlaceholder(*painter, QRectF(picture), withOpacity(text, 0.4));
        painter->restore();
    }

    // Beside it: the name, and at the right end the line's total, which is never cut: where the
    // row leaves it less than half its width, the total takes its own line under the name.
    const int left = picture.right() + 1 + 12;
    const int width = std::max(40, inner.right() + 1 - left);
    const QFont nameFont = font(baseFont, 14, QFont::Bold);
    const QFont totalFont = font(baseFont, 14, QFont::Bold);
    const QString total = totalText(line, language);
    // Rounded up, with a pixel to spare: a width rounded down makes the eliding below cut a
    // text that fits ("...tal price").
    const int totalAdvance = int(std::ceil(QFontMetricsF(totalFont).horizontalAdvance(total))) + 1;
    // With rect 300 wide from x = 0, left is 58 and width is 236, so the limit is 118. A total 100
    // wide stays beside the name, which keeps 236 - 100 - 16 = 120; one 130 wide moves below it.
    const bool totalBeside = totalAdvance <= width / 2;
    const int totalWidth = std::min(width, totalAdvance);
    const int lineHeight = QFontMetrics(nameFont).height();
    int y = inner.top();
    y += wrappedText(painter, QRect(left, y, totalBeside ? std::max(20, width - totalWidth - 16) : width, 0), line.productName,
                     nameFont, text, 2);
    const int totalTop = totalBeside ? inner.top() : y;
    if (!totalBeside)
        y += lineHeight;
    if (painter) {
        painter->save();
        painter->setFont(totalFont);
        painter->setPen(OrderTile::kAccent);
        // In a column narrower than the text, the label at its start is cut first and the amount
        // at the end stays readable.
        painter->drawText(QRect(inner.right() + 1 - totalWidth, totalTop, totalWidth, lineHeight), Qt::AlignRight | Qt::AlignVCenter,
                          QFontMetrics(totalFont).elidedText(total, Qt::ElideLeft, totalWidth));
        painter->restore();
    }

    // Under it, small, one after the other and wrapping only when the row is too narrow: the
    // quantity, the unit price, the variant, the supplements and, on a light amber label, the
    // comment (each only when the line has it).
    y += 2;
    const QFont smallFont = font(baseFont, 12);
    const QFont smallBold = font(baseFont, 12, QFont::Bold);
    struct Part {
        QString text;
        enum Kind { quantity, plain, comment } kind;
    };
    std::vector<Part> parts{{quantityText(line), Part::quantity}, {unitPriceText(line), Part::plain}};
    if (const std::optional<QString> variant = variantText(line, language))
        parts.push_back({*variant, Part::plain});
    if (const QStringList chips = supplementChips(line); !chips.isEmpty())
        parts.push_back({supplementsTitle(language) + QLatin1Char(' ') + chips.join(QStringLiteral(", ")), Part::plain});
    if (const std::optional<QString> title = commentTitle(line, language))
        parts.push_back({*title + QLatin1Char(' ') + line.productComment.trimmed(), Part::comment});
    const QColor amber = withOpacity(QColor::fromRgba(0xFFFFC107), 0.35);
    // Measured without painting. Plain texts are centred in this height too, so that they line up
    // with the pills.
    const int rowHeight = pill(nullptr, {}, quantityText(line), smallBold, Qt::white, OrderTile::kAccent).height();
    const int gap = 10;
    int x = left;
    int rowTop = y;
    for (const Part& part : parts) {
        const QFont& partFont = part.kind == Part::quantity ? smallBold : smallFont;
        const QString shown = QFontMetrics(partFont).elidedText(part.text, Qt::ElideRight, std::max(20, width - 16));
        const int partWidth = part.kind == Part::plain ? QFontMetrics(partFont).horizontalAdvance(shown)
                                                       : pill(nullptr, {}, shown, partFont, text, {}).width();
        // The first part of a row stays put even if it is too wide, else it would leave an empty
        // row behind. With left 58 and width 236, a part 60 wide at x = 250 would end at 310, past
        // 294, so it starts the next row.
        if (x > left && x + partWidth > left + width) {
            x = left;
            rowTop += rowHeight + 3;
        }
        if (part.kind == Part::quantity) {
            pill(painter, QPoint(x, rowTop), shown, partFont, Qt::white, OrderTile::kAccent);
        } else if (part.kind == Part::comment) {
            pill(painter, QPoint(x, rowTop), shown, partFont, text, amber);
        } else if (painter) {
            painter->save();
            painter->setFont(partFont);
            painter->setPen(muted);
            painter->drawText(QRect(x, rowTop, partWidth, rowHeight), Qt::AlignLeft | Qt::AlignVCenter, shown);
            painter->restore();
        }
        // Advances in the measuring pass too; otherwise the parts would wrap differently there and
        // the height would be wrong.
        x += partWidth + gap;
    }
    y = rowTop + rowHeight;
    // The picture sets the least height, 6 + 40 + 6 = 52, however short the texts are.
    return std::max(y, picture.bottom() + 1) + kPadding - rect.top();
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
    // Noted before draw asks the loader, so the row is on record before that request can lead to
    // ready(). At a ratio of 1.5 both use 60 × 60.
    m_pictures.note(OrderDetailTile::pictureAddress(*line), pictureSize, index.row());
    // As wide as the list shows, whatever width it was laid out for (a scroll bar that came
    // since takes its room from the row, never from the total at its right end).
    QRect row = option.rect.adjusted(0, 0, 0, -kSpacing);
    // right() is the last column inside the row, hence the - 1.
    if (m_view)
        row.setRight(std::min(row.right(), m_view->viewport()->width() - 1));
    tile.draw(painter, row, option.palette, option.font, ratio);
}

QSize OrderDetailTileDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const OrderProductModel* line = OrderLineListModel::recordAt(index);
    if (!line)
        return {};
    int width = option.rect.width();
    if (m_view)
        width = m_view->viewport()->width();
    // The height is measured for a width of at least 260, while the hint returns the width itself.
    // The ratio only serves the picture request, so 1.0 changes nothing here. kSpacing is the gap
    // paint leaves below the card.
    const int height = OrderDetailTile(*line).draw(nullptr, QRect(0, 0, std::max(width, 260), 0), option.palette, option.font, 1.0);
    return QSize(width, height + kSpacing);
}
