#include "app/presentation/components/pos_product_tile.h"

#include "app/config/app_localizations.h"
#include "app/config/app_texts.h"
#include "app/presentation/components/active_theme.h"
#include "app/presentation/components/network_image.h"
#include "app/presentation/components/tile_painting.h"
#include "app/presentation/custom_painters/shell_icons.h"
#include "app/utils/locale_format.h"
#include "app/utils/num_format.h"

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QHash>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QRegion>
#include <QScrollBar>
#include <QStyle>

#include <algorithm>
#include <cmath>

using TilePainting::font;
using TilePainting::withOpacity;

namespace {

const QColor kStruck = QColor::fromRgba(0xFF9E9E9E);
constexpr int kRadius = 10;

// The part of a picture made for the largest card that a card of size shows: its centre, cut
// to the card's proportions.
QRectF shownPart(const QSize& picture, const QSizeF& card)
{
    const qreal scale = std::max(card.width() / picture.width(), card.height() / picture.height());
    const QSizeF part(card.width() / scale, card.height() / scale);
    return QRectF(QPointF((picture.width() - part.width()) / 2, (picture.height() - part.height()) / 2), part);
}

} // namespace

QString PosProductTile::wholeNumber(double value)
{
    if (!std::isfinite(value))
        return QStringLiteral("0");
    return QString::number(qint64(std::llround(value)));
}

std::vector<PosProductTile::PricePart> PosProductTile::priceParts(const ProductModel& product)
{
    const QString selling = NumFormat::money(product.sellingPrice.toDouble());
    if (product.discountPrice.toDouble() > 0)
        return {{selling, true}, {NumFormat::money(product.discountPrice.toDouble()), false}};
    return {{selling, false}};
}

QString PosProductTile::priceLabel()
{
    return Texts::price() + QStringLiteral(" : ");
}

QRect PosProductTile::editBadge(const QRect& card)
{
    return QRect(card.right() - 6 - kBadge + 1, card.top() + 6, kBadge, kBadge);
}

QSize PosProductTile::pictureSize(qreal dpr)
{
    return QSize(int(std::lround(kMaxWidth * dpr)), int(std::lround(kHeight * dpr)));
}

namespace {

// The parts of a card that every product shares, painted once per card size, theme, edit badge
// and pixel ratio and copied onto each card: a grid repaint then costs copies instead of an
// antialiased clip, fills and rim for every card.
// - withPlaceholder: the whole card, its placeholder box above the footer (the card adds the
//   product's initials);
// - overPicture: the footer band, the edit badge and the rim, over a picture cut to the card's
//   rounded corners.
enum class CardLayer { withPlaceholder, overPicture };

QRectF cardOutline(const QRect& card)
{
    return QRectF(card).adjusted(0.35, 0.35, -0.35, -0.35);
}

QPixmap paintCardLayer(CardLayer layer, QSize size, bool editable, qreal dpr, const ProductTileColors& colors)
{
    QPixmap pixmap(size * dpr);
    pixmap.setDevicePixelRatio(dpr);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const QRect card(QPoint(0, 0), size);
    QPainterPath clip;
    clip.addRoundedRect(cardOutline(card), kRadius, kRadius);
    p.setClipPath(clip);
    if (layer == CardLayer::withPlaceholder) {
        p.fillRect(card, colors.card);
        p.fillRect(QRectF(card.left(), card.top(), card.width(), card.height() - PosProductTile::kFooterHeight),
                   colors.placeholderFill);
    }
    const QRect footer(card.left(), card.bottom() - PosProductTile::kFooterHeight + 1, card.width(), PosProductTile::kFooterHeight);
    p.fillRect(footer, withOpacity(colors.card, 0.85));
    if (editable) {
        const QRect badge = PosProductTile::editBadge(card);
        p.setPen(Qt::NoPen);
        p.setBrush(withOpacity(PosProductTile::kAccent, 0.85));
        p.drawEllipse(badge);
        paintShellIcon(p, ShellIcon::edit, QRectF(badge.center().x() - 7 + 0.5, badge.center().y() - 7 + 0.5, 14, 14), Qt::white);
    }
    p.setClipping(false);
    p.setPen(QPen(PosProductTile::kAccent, 0.7));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(cardOutline(card), kRadius, kRadius);
    return pixmap;
}

// The value kept under key, made the first time. A store that grew past a few sizes (the grid's
// card size changed many times over) starts again.
template <typename T, typename Make>
const T& keptCardPart(QHash<QString, T>& store, const QString& key, Make make)
{
    auto found = store.constFind(key);
    if (found != store.constEnd())
        return *found;
    if (store.size() >= 32)
        store.clear();
    return *store.insert(key, make());
}

const QPixmap& cardLayer(CardLayer layer, QSize size, bool editable, qreal dpr, const ProductTileColors& colors)
{
    static QHash<QString, QPixmap> painted;
    // Pixmaps go before the application does.
    [[maybe_unused]] static const bool clearedAtExit = [] {
        qAddPostRoutine([] { painted.clear(); });
        return true;
    }();
    const QString key = QStringLiteral("%1/%2x%3/%4/%5/%6/%7/%8")
                            .arg(int(layer))
                            .arg(size.width())
                            .arg(size.height())
                            .arg(editable)
                            .arg(dpr)
                            .arg(colors.card.rgba())
                            .arg(colors.placeholderFill.rgba())
                            .arg(PosProductTile::kAccent.rgba());
    return keptCardPart(painted, key, [&] { return paintCardLayer(layer, size, editable, dpr, colors); });
}

// The pixels of a card of this size inside its rounded corners, the card at (0, 0); the rim
// drawn over the picture smooths the edge.
const QRegion& cardRegion(QSize size)
{
    static QHash<QString, QRegion> regions;
    return keptCardPart(regions, QStringLiteral("%1x%2").arg(size.width()).arg(size.height()), [&] {
        QPainterPath inside;
        inside.addRoundedRect(cardOutline(QRect(QPoint(0, 0), size)), kRadius, kRadius);
        return QRegion(inside.toFillPolygon().toPolygon());
    });
}

// The raster engine hands a fill or copy of 96 device lines or more to its thread pool, whose
// hand-offs cost more than the copy of a card: cards are drawn in bands below that.
constexpr int kCardBandDeviceLines = 90;

void drawLayerInBands(QPainter& p, const QPoint& at, const QPixmap& layer)
{
    const qreal dpr = layer.devicePixelRatio();
    for (int top = 0; top < layer.height(); top += kCardBandDeviceLines) {
        const int lines = std::min(kCardBandDeviceLines, layer.height() - top);
        p.drawPixmap(QRectF(at.x(), at.y() + top / dpr, layer.width() / dpr, lines / dpr), layer,
                     QRectF(0, top, layer.width(), lines));
    }
}

// The picture's shown part scaled over the card, inside the card's rounded corners.
void drawCardPictureInBands(QPainter& p, const QRect& card, const QPixmap& picture, const QRectF& part, const QColor& under, qreal dpr)
{
    const int band = std::max(1, int(kCardBandDeviceLines / std::max<qreal>(1, dpr)));
    const QRegion inside = cardRegion(card.size()).translated(card.topLeft());
    p.save();
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    for (int top = card.top(); top <= card.bottom(); top += band) {
        const QRect rows(card.left(), top, card.width(), std::min(band, card.bottom() + 1 - top));
        p.setClipRegion(inside & rows);
        p.fillRect(rows, under);
        p.drawPixmap(QRectF(card), picture, part);
    }
    p.restore();
}

} // namespace

void PosProductTile::paint(QPainter& p, const QRect& card, const ProductModel& product, bool editable, const QFont& base, qreal dpr)
{
    if (card.width() <= 0 || card.height() <= 0)
        return;
    const ProductTileColors colors = ProductTileColors::of(activeTheme());

    // The picture fills the card; a product without one of its own shows its initials.
    const QSize size = pictureSize(dpr);
    const QString address = product.imageUrl.value_or(QString()).trimmed();
    NetworkImageLoader& pictures = NetworkImageLoader::instance();
    const std::optional<QPixmap> picture = address.isEmpty() ? std::nullopt : pictures.picture(address, size);
    if (picture && !pictures.gaveFallback(address, size)) {
        drawCardPictureInBands(p, card, *picture, shownPart(picture->size(), QSizeF(card.size())), colors.card, dpr);
        drawLayerInBands(p, card.topLeft(), cardLayer(CardLayer::overPicture, card.size(), editable, dpr, colors));
    } else {
        drawLayerInBands(p, card.topLeft(), cardLayer(CardLayer::withPlaceholder, card.size(), editable, dpr, colors));
        paintProductPlaceholderMark(p, QRectF(card.left(), card.top(), card.width(), card.height() - kFooterHeight),
                                    product.name, colors);
    }

    // The footer's texts.
    p.save();
    const QRect footer(card.left(), card.bottom() - kFooterHeight + 1, card.width(), kFooterHeight);
    const QString quantity = quantityText(product);
    const QFont quantityFont = font(base, 13, QFont::Bold);
    const int quantityWidth = QFontMetrics(quantityFont).horizontalAdvance(quantity);
    const QRect quantityBox(footer.right() - 8 - quantityWidth + 1, footer.top(), quantityWidth, footer.height());
    const int textLeft = footer.left() + 8;
    const int textWidth = std::max(0, quantityBox.left() - 5 - textLeft);
    TilePainting::wrappedText(&p, QRect(textLeft, footer.top() + 4, textWidth, 0), product.name, font(base, 12, QFont::DemiBold),
                              colors.text, 2);

    priceRow(p, QRect(textLeft, footer.bottom() - 19, textWidth, 17), priceLabel(), font(base, 11), colors.mutedText,
             priceParts(product), {base, 12, colors.text, kStruck});
    p.setFont(quantityFont);
    p.setPen(colors.text);
    p.drawText(quantityBox, Qt::AlignCenter, quantity);
    p.restore();
}

// ---- delegate ---------------------------------------------------------------------------------

PosProductTileDelegate::PosProductTileDelegate(EditAction onEdit, EditGate mayEdit, QAbstractItemView* view)
    : QStyledItemDelegate(view)
    , m_onEdit(std::move(onEdit))
    , m_mayEdit(std::move(mayEdit))
    , m_view(view)
{
}

QRect PosProductTileDelegate::cardRect(const QRect& cell)
{
    return QRect(cell.left(), cell.top(), std::max(0, cell.width() - PosProductTile::kColumnGap),
                 std::min(PosProductTile::kHeight, std::max(0, cell.height() - PosProductTile::kRowGap)));
}

void PosProductTileDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    if (const ProductModel* product = RecordListModel<ProductModel>::recordAt(index))
        PosProductTile::paint(*painter, cardRect(option.rect), *product, editable(), option.font,
                              m_view ? m_view->devicePixelRatioF() : 1.0);
}

QSize PosProductTileDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const
{
    if (auto* list = qobject_cast<QListView*>(m_view.data()); list && list->gridSize().isValid())
        return list->gridSize();
    return QSize(PosProductTile::kMaxWidth + PosProductTile::kColumnGap, PosProductTile::kHeight + PosProductTile::kRowGap);
}

bool PosProductTileDelegate::editorEvent(QEvent* event, QAbstractItemModel*, const QStyleOptionViewItem& option, const QModelIndex& index)
{
    if (!editable() || event->type() != QEvent::MouseButtonRelease)
        return false;
    const auto* mouse = static_cast<QMouseEvent*>(event);
    const ProductModel* product = RecordListModel<ProductModel>::recordAt(index);
    if (!product || mouse->button() != Qt::LeftButton ||
        !PosProductTile::editBadge(cardRect(option.rect)).contains(mouse->position().toPoint()))
        return false;
    const ProductModel chosen = *product; // the action may replace the rows
    m_onEdit(chosen);
    return true;
}

// ---- grid -------------------------------------------------------------------------------------

namespace {

QString productText(const ProductModel& product)
{
    return product.name;
}

} // namespace

PosProductTileGrid::PosProductTileGrid(const QString& objectName, PosProductTileDelegate::EditAction onEdit,
                                       PosProductTileDelegate::EditGate mayEdit, QWidget* parent)
    : QListView(parent)
    , m_model(new RecordListModel<ProductModel>(&productText, this))
    , m_delegate(new PosProductTileDelegate(std::move(onEdit), std::move(mayEdit), this))
{
    setObjectName(objectName);
    setModel(m_model);
    setItemDelegate(m_delegate);
    setViewMode(QListView::IconMode);
    setFlow(QListView::LeftToRight);
    setWrapping(true);
    setResizeMode(QListView::Adjust);
    setMovement(QListView::Static);
    setUniformItemSizes(true);
    setSpacing(0);
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setMouseTracking(true);
    viewport()->setAutoFillBackground(false);
    setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
    // The last column's gap stands for the right margin.
    setViewportMargins(16, 0, 16 - PosProductTile::kColumnGap, 0);
    connect(&NetworkImageLoader::instance(), &NetworkImageLoader::ready, this, [this] { viewport()->update(); });
    placeCells();
}

void PosProductTileGrid::setProducts(std::vector<ProductModel> products)
{
    m_model->setRecords(std::move(products));
}

const std::vector<ProductModel>& PosProductTileGrid::products() const
{
    return m_model->records();
}

int PosProductTileGrid::columnsFor(int width)
{
    const int step = PosProductTile::kMaxWidth + PosProductTile::kColumnGap;
    return std::max(1, (width + PosProductTile::kColumnGap + step - 1) / step);
}

void PosProductTileGrid::resizeEvent(QResizeEvent* event)
{
    placeCells();
    QListView::resizeEvent(event);
}

void PosProductTileGrid::placeCells()
{
    // Each cell holds its card and the gap to its right.
    // The list lays its rows out in the viewport less the scroll bar's room, shown or not.
    const int width = maximumViewportSize().width() - style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, verticalScrollBar()) - 1;
    const QSize cell(std::max(1, width / columnsFor(width)), PosProductTile::kHeight + PosProductTile::kRowGap);
    if (cell != gridSize())
        setGridSize(cell);
}
