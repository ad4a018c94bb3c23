#include "app/presentation/components/pos_product_tile.h"

#include "app/config/app_localizations.h"
#include "app/presentation/components/active_theme.h"
#include "app/presentation/components/network_image.h"
#include "app/presentation/components/tile_painting.h"
#include "app/presentation/custom_painters/shell_icons.h"
#include "app/utils/locale_format.h"

#include <QAbstractItemView>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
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
    const QString selling = LocaleFormat::money(std::round(product.sellingPrice.toDouble()));
    if (product.discountPrice.toDouble() > 0)
        return {{selling, true}, {LocaleFormat::money(std::round(product.discountPrice.toDouble())), false}};
    return {{selling, false}};
}

QString PosProductTile::priceLabel()
{
    return AppLocalizations::of().choose(QStringLiteral("Prix"), QStringLiteral("Price")) + QStringLiteral(" : ");
}

QRect PosProductTile::editBadge(const QRect& card)
{
    return QRect(card.right() - 6 - kBadge + 1, card.top() + 6, kBadge, kBadge);
}

QSize PosProductTile::pictureSize(qreal dpr)
{
    return QSize(int(std::lround(kMaxWidth * dpr)), int(std::lround(kHeight * dpr)));
}

void PosProductTile::paint(QPainter& p, const QRect& card, const ProductModel& product, bool editable, const QFont& base, qreal dpr)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF outline = QRectF(card).adjusted(0.35, 0.35, -0.35, -0.35);
    QPainterPath clip;
    clip.addRoundedRect(outline, kRadius, kRadius);
    p.setClipPath(clip);
    const ProductTileColors colors = ProductTileColors::of(activeTheme());
    p.fillRect(card, colors.card);

    // The picture fills the card; a product without one of its own shows its initials.
    const QSize size = pictureSize(dpr);
    const QString address = product.imageUrl.value_or(QString()).trimmed();
    NetworkImageLoader& pictures = NetworkImageLoader::instance();
    const std::optional<QPixmap> picture = address.isEmpty() ? std::nullopt : pictures.picture(address, size);
    if (picture && !pictures.gaveFallback(address, size))
        p.drawPixmap(QRectF(card), *picture, shownPart(picture->size(), QSizeF(card.size())));
    else
        paintProductPlaceholder(p, QRectF(card.left(), card.top(), card.width(), card.height() - kFooterHeight), product.name, colors);

    // The footer over the lower edge.
    const QRect footer(card.left(), card.bottom() - kFooterHeight + 1, card.width(), kFooterHeight);
    p.fillRect(footer, withOpacity(colors.card, 0.85));
    const QString quantity = quantityText(product);
    const QFont quantityFont = font(base, 13, QFont::Bold);
    const int quantityWidth = QFontMetrics(quantityFont).horizontalAdvance(quantity);
    const QRect quantityBox(footer.right() - 8 - quantityWidth + 1, footer.top(), quantityWidth, footer.height());
    const int textLeft = footer.left() + 8;
    const int textWidth = std::max(0, quantityBox.left() - 5 - textLeft);
    TilePainting::wrappedText(&p, QRect(textLeft, footer.top() + 4, textWidth, 0), product.name, font(base, 12, QFont::DemiBold),
                              colors.text, 2);

    const QFont labelFont = font(base, 11);
    const QString label = priceLabel();
    const QRect priceRow(textLeft, footer.bottom() - 19, textWidth, 17);
    p.setFont(labelFont);
    p.setPen(colors.mutedText);
    p.drawText(priceRow, Qt::AlignLeft | Qt::AlignVCenter, label);
    int x = priceRow.left() + QFontMetrics(labelFont).horizontalAdvance(label);
    for (const PricePart& part : priceParts(product)) {
        QFont f = font(base, 12, part.struck ? QFont::Normal : QFont::Bold);
        f.setStrikeOut(part.struck);
        const int room = priceRow.right() + 1 - x;
        if (room <= 0)
            break;
        const QString shown = QFontMetrics(f).elidedText(part.text, Qt::ElideRight, room);
        p.setFont(f);
        p.setPen(part.struck ? kStruck : colors.text);
        p.drawText(QRect(x, priceRow.top(), room, priceRow.height()), Qt::AlignLeft | Qt::AlignVCenter, shown);
        x += QFontMetrics(f).horizontalAdvance(shown) + 6;
    }
    p.setFont(quantityFont);
    p.setPen(colors.text);
    p.drawText(quantityBox, Qt::AlignCenter, quantity);

    if (editable) {
        const QRect badge = editBadge(card);
        p.setPen(Qt::NoPen);
        p.setBrush(withOpacity(kAccent, 0.85));
        p.drawEllipse(badge);
        paintShellIcon(p, ShellIcon::edit, QRectF(badge.center().x() - 7 + 0.5, badge.center().y() - 7 + 0.5, 14, 14), Qt::white);
    }
    p.setClipping(false);
    p.setPen(QPen(kAccent, 0.7));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(outline, kRadius, kRadius);
    p.restore();
}

// ---- delegate ---------------------------------------------------------------------------------

PosProductTileDelegate::PosProductTileDelegate(EditAction onEdit, QAbstractItemView* view)
    : QStyledItemDelegate(view)
    , m_onEdit(std::move(onEdit))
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
    if (!m_onEdit || event->type() != QEvent::MouseButtonRelease)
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

PosProductTileGrid::PosProductTileGrid(const QString& objectName, PosProductTileDelegate::EditAction onEdit, QWidget* parent)
    : QListView(parent)
    , m_model(new RecordListModel<ProductModel>(&productText, this))
    , m_delegate(new PosProductTileDelegate(std::move(onEdit), this))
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
