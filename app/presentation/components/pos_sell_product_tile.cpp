/*
 * Shows products as clickable sale tiles and turns the clicks into changes of the active cart. The
 * view hands products to its model, which keeps beside each row the quantity of that product in
 * the cart; the delegate reads both through the row's index and paints a large or a compact tile.
 * A click goes from the delegate to the step functions, which change the cart and not the model.
 * The quantity comes back through the cart manager's signal, which makes the view count the cart
 * again. Large tiles are put together from kept pixmaps, so that scrolling mostly copies pixels,
 * while compact tiles are painted directly.
 */
#include "app/presentation/components/pos_sell_product_tile.h"

#include "app/config/app_localizations.h"
#include "app/config/app_texts.h"
#include "app/presentation/components/active_theme.h"
#include "app/presentation/components/fill_on_this_thread.h"
#include "app/presentation/components/network_image.h"
#include "app/presentation/components/tile_painting.h"
#include "app/presentation/state/pos_cart_manager.h"
#include "app/utils/app_log.h"
#include "app/utils/num_format.h"
#include "app/utils/locale_format.h"
#include "app/utils/unawaited.h"

#include <QGuiApplication>
#include <QHash>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>
#include <QScrollBar>
#include <QStyle>

#include <cmath>

using namespace TilePainting;

namespace PosSellProductSteps {

// The line for one unit of the product. The selling price stays in productAmount even when there
// is a discount, which goes to promoPrice: 1500 with a discount price of 1200 gives 1500 and 1200,
// while a discount price of 0 leaves promoPrice as it was constructed. lineIndex compares against
// this same line, so a change here also changes which line the minus finds.
SaleProduct lineOf(const ProductModel& product)
{
    SaleProduct line;
    line.productId = product.productId;
    line.name = product.name;
    line.quantity = rec::Number(1);
    line.productAmount = product.sellingPrice.toDouble();
    if (product.discountPrice.toDouble() > 0)
        line.promoPrice = product.discountPrice.toDouble();
    line.isFromPos = true;
    line.withConsigne = false;
    return line;
}

namespace {

// The cart's line a tile's minus takes a unit from: the product's line at the prices the tile
// shows, else its first line.
int lineIndex(const PosCartNotifier& cart, const ProductModel& product)
{
    // Building the line that a click would add makes the comparison follow the same price rules as
    // adding.
    const SaleProduct offered = lineOf(product);
    const auto& lines = cart.products();
    int first = -1;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].productId != product.productId)
            continue;
        // Both prices have to be equal and the line without consigne. A line added before the
        // product was repriced fails this test and can only serve as the fallback.
        if (!lines[i].withConsigne && lines[i].productAmount == offered.productAmount && lines[i].promoPrice == offered.promoPrice)
            return int(i);
        // Remembers the earliest line of the product while the search for an exact match goes on.
        if (first < 0)
            first = int(i);
    }
    // Still -1 when the cart has no line of the product, which _removeOne takes as nothing to do.
    return first;
}

} // namespace

// Gives the product straight back in the result type that _addOne awaits from pickProductVariant.
// The optional is always filled, so it never reads as a cancelled choice.
QCoro::Task<std::optional<ProductModel>> unchanged(ProductModel product)
{
    co_return std::optional<ProductModel>(std::move(product));
}

// Adds up every line of the product, since one product can stand on several lines, for example at
// different prices: lines of 2 and 1.5 give 3.5. A product that is not in the cart gives 0.
double quantityInCart(const PosCartNotifier& cart, const QString& productId)
{
    double quantity = 0;
    for (const SaleProduct& line : cart.products())
        if (line.productId == productId)
            quantity += line.quantity.toDouble();
    return quantity;
}

// Adds one unit by the first way that applies: the override, the container handler, then the cart
// itself, after any choice of variant. The arguments are taken by value because the coroutine can
// be suspended during that choice, long after the click that started it has returned.
QCoro::Task<> _addOne(QPointer<PosCartManager> cartManager, ProductModel product, Actions actions, bool compact,
                      QPointer<QObject> guard)
{
    if (product.hasVariants && actions.pickProductVariant) {
        std::optional<ProductModel> variant = co_await actions.pickProductVariant(product);
        // An empty result means that no variant was chosen. The guard is looked at only after the
        // wait, because its object may have been destroyed meanwhile, and then nothing may be
        // added on its behalf.
        if (!variant || !guard)
            co_return;
        // From here on the variant stands in for the product, so the handlers, the sellable test
        // and the cart line all see the variant's own price and container.
        product = std::move(*variant);
    }
    // The override takes the place of the cart and of the container handling, for large tiles
    // only; a compact tile ignores it.
    if (!compact && actions.onTapOverride) {
        actions.onTapOverride(product);
        co_return;
    }
    // A compact tile never adds a product with a container as a plain line: without a handler the
    // click ends here. A large tile without a handler goes on below and adds the product without
    // its container.
    if (product.containerProductId && (compact || actions.onAddWithContainer)) {
        if (actions.onAddWithContainer)
            actions.onAddWithContainer(product);
        co_return;
    }
    // Tested this late because the manager, too, can go away while the variant is being chosen.
    if (!cartManager)
        co_return;
    // The same test as in priceParts, so a tile that reads as not for sale puts nothing into the
    // cart here.
    if (!PosCartNotifier::isSellable(product)) {
        qCWarning(appLog).noquote() << "[POS] product not sold, its amounts are not real:" << product.productId;
        co_return;
    }
    // The active cart is looked up only now, so the unit goes to the cart that is active when the
    // choice is made, not to the one at the time of the click.
    cartManager->activeCart().addOneOf(lineOf(product));
}

// Takes one unit off the line that lineIndex picks, and leaves the product's other lines alone.
// Nothing happens when the cart has no line of the product.
void _removeOne(PosCartManager& cartManager, const ProductModel& product)
{
    PosCartNotifier& cart = cartManager.activeCart();
    const int index = lineIndex(cart, product);
    if (index < 0)
        return;
    const rec::Number quantity = cart.products()[size_t(index)].quantity;
    // A line with one unit or less goes away instead of falling to zero or below: 1 and 0.5 remove
    // the line, 2.5 becomes 1.5.
    if (quantity.toDouble() <= 1)
        cart.removeProduct(index);
    else
        cart.updateProduct(index, quantity - rec::Number(1));
}

// Whole quantities are written without decimals, 2.0 as "2". Others get up to 15 significant
// digits, few enough to hide the rounding noise of sums: 0.1 + 0.2 reads "0.3".
QString _fmtQty(double quantity)
{
    if (quantity == std::round(quantity))
        return QString::number(qint64(std::round(quantity)));
    return QString::number(quantity, 'g', 15);
}

} // namespace PosSellProductSteps

// ---- model ------------------------------------------------------------------------------------

PosProductListModel::PosProductListModel(QObject* parent) : QAbstractListModel(parent) {}

// Replaces the rows in one of two ways, depending on whether the product ids are the same in the
// same order. A different list resets the model and its quantities; the same list only announces
// changed data and keeps the quantities already counted.
void PosProductListModel::setProducts(ProductRows products)
{
    bool sameProducts = m_products.size() == products.size();
    // The flag in the loop condition ends the comparison at the first difference. It also keeps
    // the loop from running when the sizes differ, where m_products could be read past its end.
    for (size_t i = 0; sameProducts && i < products.size(); ++i)
        sameProducts = m_products[i].productId == products[i].productId;
    if (!sameProducts) {
        beginResetModel();
        m_products = std::move(products);
        // One quantity per row, in step with m_products, because syncWithCart and quantityAt use
        // the same row number for both. They start at 0 and are right only after the next
        // syncWithCart.
        m_quantities.assign(m_products.size(), 0.0);
        endResetModel();
        return;
    }
    // The same products (a read of the catalogue again): their new records take their rows in
    // place, so that the view keeps its place and shows, and sells at, the new prices.
    m_products = std::move(products);
    // An empty list replaced by an empty one has no last row to name, hence the test.
    if (!m_products.empty())
        emit dataChanged(index(0), index(int(m_products.size()) - 1));
}

// Sums the cart by product first and then walks the rows once, so the work is one pass over each
// instead of a search of the cart for every row.
void PosProductListModel::syncWithCart(const PosCartNotifier& cart)
{
    QHash<QString, double> inCart;
    for (const SaleProduct& line : cart.products())
        inCart[line.productId] += line.quantity.toDouble();
    for (size_t row = 0; row < m_quantities.size(); ++row) {
        // A product that has left the cart is missing from the sums and falls back to 0, which
        // brings its cart button back on a compact tile.
        const double quantity = inCart.value(m_products[row].productId, 0.0);
        // Only rows whose quantity moved are announced, so one added unit does not repaint the
        // whole list.
        if (quantity == m_quantities[row])
            continue;
        m_quantities[row] = quantity;
        const QModelIndex changed = index(int(row));
        emit dataChanged(changed, changed);
    }
}

// A row out of range counts as 0, the same as a product that is not in the cart.
double PosProductListModel::quantityAt(int row) const
{
    return row >= 0 && row < int(m_quantities.size()) ? m_quantities[size_t(row)] : 0.0;
}

// Finds the record behind an index, and gives null for an invalid index, for a row out of range
// and for an index of another kind of model. The delegate relies on this: once it has a record, it
// may cast the index's model without a further test.
const ProductModel* PosProductListModel::recordAt(const QModelIndex& index)
{
    const auto* model = dynamic_cast<const PosProductListModel*>(index.model());
    if (!model || index.row() < 0 || index.row() >= model->rowCount())
        return nullptr;
    // This points into m_products itself, so it must not be kept beyond the next setProducts. The
    // click handling passes on a copy of the product for that reason.
    return &model->m_products[size_t(index.row())];
}

// A flat list: a valid parent is itself a row, and rows have no children.
int PosProductListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_products.size());
}

// Only the name goes through the roles, as display and accessible text. The delegate reads the
// rest of the record through recordAt.
QVariant PosProductListModel::data(const QModelIndex& index, int role) const
{
    const ProductModel* product = recordAt(index);
    if (product && (role == Qt::DisplayRole || role == Qt::AccessibleTextRole))
        return product->name;
    return {};
}

// ---- delegate ---------------------------------------------------------------------------------

namespace {

const QColor kStruck = QColor::fromRgba(0xFF9E9E9E);
// The tiles' texts kept painted: about two screens of large tiles at 1920 x 1080.
constexpr qsizetype kLargeTileTextsKeptBytes = 2 * 1024 * 1024;

// Draws the basket and its two wheels in fractions of the box, so one drawing serves both sizes of
// button. The stroke is a tenth of the width: 1.8 in the 18 wide box of a large tile, 2 in the 20
// wide box of a compact one.
void paintCartSymbol(QPainter& p, const QRectF& box, const QColor& color)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(color, box.width() / 10, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    const qreal w = box.width(), h = box.height();
    QPainterPath basket;
    basket.moveTo(box.left() + w * 0.05, box.top() + h * 0.15);
    basket.lineTo(box.left() + w * 0.22, box.top() + h * 0.15);
    basket.lineTo(box.left() + w * 0.35, box.top() + h * 0.65);
    basket.lineTo(box.left() + w * 0.85, box.top() + h * 0.65);
    basket.lineTo(box.left() + w * 0.95, box.top() + h * 0.3);
    basket.lineTo(box.left() + w * 0.27, box.top() + h * 0.3);
    p.drawPath(basket);
    // The brush is set only now: the basket is an open path, and with a brush it would have been
    // filled as a solid shape.
    p.setBrush(color);
    p.drawEllipse(QPointF(box.left() + w * 0.4, box.top() + h * 0.85), w * 0.06, w * 0.06);
    p.drawEllipse(QPointF(box.left() + w * 0.8, box.top() + h * 0.85), w * 0.06, w * 0.06);
    p.restore();
}

void paintSign(QPainter& p, const QRectF& box, const QColor& color, bool plus)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(color, 2.2, Qt::SolidLine, Qt::RoundCap));
    const QPointF c = box.center();
    const qreal half = box.width() * 0.28;
    p.drawLine(QPointF(c.x() - half, c.y()), QPointF(c.x() + half, c.y()));
    if (plus)
        p.drawLine(QPointF(c.x(), c.y() - half), QPointF(c.x(), c.y() + half));
    p.restore();
}

// _StepBtn: a 30 x 30 square, radius 9: filled accent with a white sign, or outlined.
void paintStepButton(QPainter& p, const QRect& rect, bool filled, bool plus, const QColor& surface)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(filled ? Qt::NoPen : QPen(withOpacity(PosSellProductTileDelegate::kAccent, 0.3), 1));
    p.setBrush(filled ? PosSellProductTileDelegate::kAccent : surface);
    // Moved in by half a pixel so that the outline, 1 wide and centred on the path, covers whole
    // pixels and stays inside the rectangle.
    p.drawRoundedRect(QRectF(rect).adjusted(0.5, 0.5, -0.5, -0.5), 9, 9);
    p.restore();
    paintSign(p, rect, filled ? Qt::white : PosSellProductTileDelegate::kAccent, plus);
}

} // namespace

// The view becomes the delegate's parent and also serves for the pixel ratio and as guard of
// pending clicks. The limit of the kept texts is in bytes, so each insertion has to state its cost
// in bytes too.
PosSellProductTileDelegate::PosSellProductTileDelegate(Kind kind, QPointer<PosCartManager> cartManager,
                                                       PosSellProductSteps::Actions actions, QAbstractItemView* view)
    : QStyledItemDelegate(view)
    , m_kind(kind)
    , m_cartManager(std::move(cartManager))
    , m_actions(std::move(actions))
    , m_view(view)
    , m_largeTileTexts(kLargeTileTextsKeptBytes)
{
}

std::vector<TilePricePart> PosSellProductTileDelegate::priceParts(const ProductModel& product, Kind kind)
{
    // A record whose amounts are not real is shown as not for sale, never at its price.
    if (!PosCartNotifier::isSellable(product))
        return {{Texts::notForSale(), false}};
    const QString regular = NumFormat::money(product.sellingPrice.toDouble());
    if (product.discountPrice.toDouble() <= 0)
        return {{regular, false}};
    // The two kinds differ in order only. With a selling price of 1500 and a discount price of
    // 1200, a large tile shows 1500 struck and then 1200, a compact tile 1200 and then 1500
    // struck.
    const QString current = NumFormat::money(product.discountPrice.toDouble());
    if (kind == Kind::large)
        return {{regular, true}, {current, false}};
    return {{current, false}, {regular, true}};
}

// Where the buttons of a compact tile are. Painting and click handling both ask here, with the
// same quantity from the model, so what is drawn and what reacts cannot drift apart.
PosSellProductTileDelegate::HitAreas PosSellProductTileDelegate::hitAreas(const QRect& rowRect, bool inCart)
{
    const QRect tile(rowRect.topLeft(), QSize(kCompactWidth, kCompactHeight));
    const int centreY = tile.center().y();
    // Outside the cart there is one button, given as plus, and minus is an empty rectangle that
    // contains no point. The + 1 is there because right() is the last column inside a QRect: the
    // button starts 53 columns before it and ends 12 before it.
    if (!inCart)
        return {{}, QRect(tile.right() - 12 - 42 + 1, centreY - 21, 42, 42)};
    const QRect plus(tile.right() - 10 - kStepButton + 1, centreY - kStepButton / 2, kStepButton, kStepButton);
    // Leaves 34 free columns between the two buttons, where paintCompact writes the quantity.
    const QRect minus(plus.left() - 34 - kStepButton, plus.top(), kStepButton, kStepButton);
    return {minus, plus};
}

// The size does not depend on the row, which the view's uniform item sizes require. The gaps
// belong to the cell, and the painting leaves them free again.
QSize PosSellProductTileDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const
{
    if (m_kind == Kind::large)
        return {m_largeCellWidth, kLargeHeight + kRowGap};
    return {kCompactWidth + kCompactGap, kCompactHeight};
}

// The width asked of the loader is fixed by kind and pixel ratio, and only the height follows the
// shape of the box. A large box of 250 x 150 at ratio 1 asks for 200 x 120, a compact one of 58 x
// 58 at ratio 2 for 116 x 116. The lower limit of 1 avoids a division by zero for an empty box.
QSize PosSellProductTileDelegate::pictureSize(const QSizeF& box, qreal dpr) const
{
    const int decodeWidth = int(std::lround(dpr * (m_kind == Kind::large ? 200 : 58)));
    return {decodeWidth, int(std::lround(decodeWidth * box.height() / std::max<qreal>(1, box.width())))};
}

// Stretches the whole picture over the box, or paints the placeholder there, both cut to the
// rounded corners. The clip ends with the restore, so later painting is not cut.
void PosSellProductTileDelegate::paintPicture(QPainter& p, const QRectF& box, const std::optional<QPixmap>& picture, int radius,
                                              const QString& name)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath clip;
    clip.addRoundedRect(box, radius, radius);
    p.setClipPath(clip);
    if (picture)
        p.drawPixmap(box, *picture, QRectF(picture->rect()));
    else
        paintProductPlaceholder(p, box, name, ProductTileColors::of(activeTheme()));
    p.restore();
}

namespace {

constexpr int kLargeFooterHeight = 62;
constexpr int kLargePictureRadius = 13;

// The footer leaves one pixel of the card free at the left, right and bottom for the rim. In a
// card 150 high starting at 0, bottom() is 149, so the footer takes the rows 87 to 148.
QRect largeFooter(const QRect& card)
{
    return {card.left() + 1, card.bottom() - kLargeFooterHeight, card.width() - 2, kLargeFooterHeight};
}

// This only places the drawing and keeps the texts clear of it. It is not tested for hits, since a
// click anywhere on a large tile adds the product.
QRect largeCartButton(const QRect& footer)
{
    return {footer.right() - 8 - 36, footer.center().y() - 18, 36, 36};
}

// The card of a large tile in its grid cell: the cell less the gaps, as wide as the grid makes
// the cell, as high as a tile is.
QRect largeCard(const QRect& cell)
{
    // A cell smaller than its gaps gives a width or height of zero or less; paintLarge tests for
    // that before painting.
    return {cell.topLeft(),
            QSize(cell.width() - PosSellProductTileDelegate::kColumnGap,
                  std::min(PosSellProductTileDelegate::kLargeHeight, cell.height() - PosSellProductTileDelegate::kRowGap))};
}

// The product's own picture at size once it is loaded; none while it loads, when the product has
// no address and when the address gave nothing (the tile shows its placeholder then).
std::optional<QPixmap> ownPicture(const ProductModel& product, const QSize& size)
{
    const QString address = product.imageUrl.value_or(QString()).trimmed();
    if (address.isEmpty())
        return std::nullopt;
    NetworkImageLoader& pictures = NetworkImageLoader::instance();
    std::optional<QPixmap> picture = pictures.picture(address, size);
    // The loader can answer with a fallback picture. It is turned down here so that the tile shows
    // the product's initials instead.
    if (picture && pictures.gaveFallback(address, size))
        return std::nullopt;
    return picture;
}

} // namespace

// The parts of a large tile that every product shares: above the picture, the card's rim around
// the picture's rounded corners with the footer and its cart button; for a product without a
// picture of its own, the whole card over the placeholder or the application's picture. They are
// painted once per card size, pointer state and pixel ratio, and copied onto each tile: a grid
// repaint then costs copies instead of antialiased shapes for every tile.
class PosSellProductTileDelegate::LargeTileChrome {
public:
    // cardWithPlaceholder: the whole card with an empty placeholder box, whose initials the
    // tile adds; rimAndFooter: the parts above a picture of the product's own.
    enum class Layer { cardWithPlaceholder, rimAndFooter };

    // Gives the kept layer, painting it first if needed. The reference points into the store, and
    // a later call may insert into the store or clear it, so it has to be used at once, as
    // paintLarge does.
    static const QPixmap& layer(Layer layer, QSize card, bool hovered, qreal dpr)
    {
        static QHash<QString, QPixmap> painted;
        // Pixmaps go before the application does.
        [[maybe_unused]] static const bool clearedAtExit = [] {
            // A static store would otherwise be destroyed after main has returned, when the
            // application object that pixmaps need is already gone. The static flag makes the
            // registration happen once.
            qAddPostRoutine([] { painted.clear(); });
            return true;
        }();
        const ProductTileColors colors = ProductTileColors::of(activeTheme());
        const QString key = QStringLiteral("%1/%2x%3/%4/%5/%6/%7")
                                .arg(int(layer))
                                .arg(card.width())
                                .arg(card.height())
                                .arg(hovered)
                                .arg(dpr)
                                .arg(colors.card.rgba())
                                .arg(colors.placeholderFill.rgba());
        return kept(painted, key, [&] { return paint(layer, card, hovered, dpr, colors); });
    }

    static QRectF pictureBox(const QRect& card) { return QRectF(card).adjusted(1, 1, -1, -1); }

    // The pixels of a picture box of this size inside its rounded corners, the box at (0, 0).
    // The rim drawn over the picture smooths the edge.
    static const QRegion& pictureClip(QSize box)
    {
        static QHash<QString, QRegion> regions;
        // The size alone is enough as key because the region lies at the origin;
        // drawPictureInBands moves it to the tile.
        return kept(regions, QStringLiteral("%1x%2").arg(box.width()).arg(box.height()), [&] {
            QPainterPath hole;
            hole.addRoundedRect(QRectF(QPointF(0, 0), QSizeF(box)), kLargePictureRadius, kLargePictureRadius);
            return QRegion(hole.toFillPolygon().toPolygon());
        });
    }

private:
    // The value kept under key, made the first time. A store that grew past a few sizes (the
    // grid's tile size changed many times over) starts again.
    template <typename T, typename Make>
    static const T& kept(QHash<QString, T>& store, const QString& key, Make make)
    {
        auto found = store.constFind(key);
        if (found != store.constEnd())
            return *found;
        // Clearing happens only when a new entry is due, so a store never holds more than 32 and a
        // hit never empties it. Clearing ends every reference handed out before.
        if (store.size() >= 32)
            store.clear();
        return *store.insert(key, make());
    }

    // Paints one layer with the card at the origin: the rim and card first, then the placeholder
    // box or the hole, and the footer with its button last, because the footer overlaps the
    // picture box.
    static QPixmap paint(Layer layer, QSize size, bool hovered, qreal dpr, const ProductTileColors& colors)
    {
        // The pixmap has size times dpr real pixels, and with its ratio set the painter below
        // still works in the tile's own units. A card of 200 x 150 at ratio 2 becomes 400 x 300
        // pixels.
        QPixmap pixmap(size * dpr);
        pixmap.setDevicePixelRatio(dpr);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        const QRect card(QPoint(0, 0), size);
        p.setPen(QPen(withOpacity(kAccent, hovered ? 0.7 : 0.3), 1));
        p.setBrush(colors.card);
        p.drawRoundedRect(QRectF(card).adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);
        if (layer == Layer::cardWithPlaceholder) {
            QPainterPath box;
            box.addRoundedRect(pictureBox(card), kLargePictureRadius, kLargePictureRadius);
            p.fillPath(box, colors.placeholderFill);
        } else {
            // The picture shows through the rounded hole.
            QPainterPath hole;
            hole.addRoundedRect(pictureBox(card), kLargePictureRadius, kLargePictureRadius);
            // Clear makes the filled pixels transparent whatever the colour. The mode has to go
            // back to SourceOver before the footer is painted, or the footer would be erased as
            // well.
            p.setCompositionMode(QPainter::CompositionMode_Clear);
            p.fillPath(hole, Qt::black);
            p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        }
        const QRect footer = largeFooter(card);
        // Rounded at the bottom only: the rounded box joined with a band over its top corners.
        QPainterPath path;
        // The band overlaps the rounded box, and the default odd-even rule would leave that
        // overlap unfilled. The band's height of 14 covers the corner radius of 13.
        path.setFillRule(Qt::WindingFill);
        path.addRoundedRect(QRectF(footer), kLargePictureRadius, kLargePictureRadius);
        path.addRect(QRectF(footer.left(), footer.top(), footer.width(), 14));
        p.setPen(Qt::NoPen);
        p.setBrush(colors.footer);
        // simplified() merges the two shapes into one outline, so no inner edges are left to
        // smooth.
        p.drawPath(path.simplified());
        const QRect button = largeCartButton(footer);
        p.setBrush(kAccent);
        p.drawEllipse(button);
        paintCartSymbol(p, QRectF(button).adjusted(9, 9, -9, -9), Qt::white);
        return pixmap;
    }
};

namespace {

// Pictures are drawn in bands of fewer than 96 device lines: the raster engine hands a larger fill
// to its thread pool, whose hand-offs cost more than the fill of a tile.
int bandLines(qreal dpr)
{
    // Turns device lines into the tile's units, so at ratio 2 a band has half as many lines as at
    // ratio 1. It is at least 1, or the loop in drawPictureInBands would never advance.
    return std::max(1, int(kPictureBandDeviceLines / std::max<qreal>(1, dpr)));
}

// A picture scaled into its box within clip (placed at the box), on white where it is
// transparent, drawn in bands.
void drawPictureInBands(QPainter& p, const QRect& box, const QRegion& clip, const QPixmap& picture, qreal dpr)
{
    const int band = bandLines(dpr);
    const QRegion placed = clip.translated(box.topLeft());
    const bool seeThrough = picture.hasAlphaChannel();
    p.save();
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    for (int top = box.top(); top <= box.bottom(); top += band) {
        // The last band is cut to the lines that are left; bottom() is the last line inside the
        // box, hence the + 1.
        const QRect rows(box.left(), top, box.width(), std::min(band, box.bottom() + 1 - top));
        p.setClipRegion(placed & rows);
        if (seeThrough)
            p.fillRect(rows, Qt::white);
        // Every pass draws the whole picture into the whole box and lets the clip pick the band.
        // The scaling is therefore the same in each pass, and the bands meet without seams.
        p.drawPixmap(box, picture, QRectF(picture.rect()));
    }
    p.restore();
}

// A kept picture at its own size with its top left corner at `at`, in bands.
void drawKeptInBands(QPainter& p, QPoint at, const QPixmap& picture)
{
    // Goes back from the pixmap's device pixels to the tile's units: 400 x 300 at ratio 2 covers
    // 200 x 150.
    const QRect area(at, (QSizeF(picture.size()) / picture.devicePixelRatio()).toSize());
    paintInBandsOnThisThread(p, area, kPictureBandDeviceLines, [&] { p.drawPixmap(at, picture); });
}

} // namespace

// Puts a large tile together from the back to the front: the picture, the shared layer whose hole
// lets it show, then the texts on the footer. Without a picture, the full card layer and the
// product's initials take the place of the first two.
void PosSellProductTileDelegate::paintLarge(QPainter& p, const QRect& rect, const ProductModel& product,
                                            const QStyleOptionViewItem& option) const
{
    const QRect card = largeCard(rect);
    if (card.width() <= 0 || card.height() <= 0)
        return;
    const bool hovered = option.state & QStyle::State_MouseOver;
    const qreal dpr = m_view ? m_view->devicePixelRatioF() : 1.0;
    const QRectF pictureBox = LargeTileChrome::pictureBox(card);
    const ProductTileColors colors = ProductTileColors::of(activeTheme());
    const std::optional<QPixmap> picture = ownPicture(product, pictureSize(pictureBox.size(), dpr));
    using Layer = LargeTileChrome::Layer;
    if (picture) {
        const QRect box = pictureBox.toRect();
        drawPictureInBands(p, box, LargeTileChrome::pictureClip(box.size()), *picture, dpr);
        drawKeptInBands(p, card.topLeft(), LargeTileChrome::layer(Layer::rimAndFooter, card.size(), hovered, dpr));
    } else {
        drawKeptInBands(p, card.topLeft(), LargeTileChrome::layer(Layer::cardWithPlaceholder, card.size(), hovered, dpr));
        // The initials differ by product and so are not part of the shared layer. They get only
        // the part of the box above the footer, which would otherwise crowd them.
        const QRectF above(pictureBox.left(), pictureBox.top(), pictureBox.width(), largeFooter(card).top() - pictureBox.top());
        paintProductPlaceholderMark(p, above, product.name, colors);
    }

    const QRect footer = largeFooter(card);
    const QRect button = largeCartButton(footer);
    const QPoint textsAt(footer.left() + 8, footer.top() + 5);
    // The name's two lines from the top, the price row at the bottom (18 high, 5 above the edge).
    const QSize textsSize(button.left() - footer.left() - 16, footer.bottom() - 5 - textsAt.y() + 1);
    // On a very narrow card the button leaves no room, and the texts are left out.
    if (textsSize.width() > 0 && textsSize.height() > 0)
        p.drawPixmap(textsAt, largeTileTexts(product, textsSize, option, dpr));
}

// Paints the name and the price row into one transparent pixmap and keeps it, so that laying out
// text is not repeated at every repaint. The result is returned by value because the kept one can
// be dropped by any later insertion.
QPixmap PosSellProductTileDelegate::largeTileTexts(const ProductModel& product, QSize size, const QStyleOptionViewItem& option,
                                                         qreal dpr) const
{
    const ProductTileColors colors = ProductTileColors::of(activeTheme());
    const QString label = Texts::price() + QStringLiteral(" : ");
    const std::vector<TilePricePart> prices = priceParts(product, Kind::large);
    // Everything the painting reads: a product renamed or repriced, another theme or language,
    // another size or screen is painted anew.
    QStringList parts{product.name,
                      label,
                      QString::number(size.width()),
                      QString::number(size.height()),
                      QString::number(dpr),
                      option.font.key(),
                      QString::number(colors.text.rgba()),
                      QString::number(colors.mutedText.rgba()),
                      QString::number(kStruck.rgba())};
    // The sign in front tells a struck price from a plain one with the same text.
    for (const TilePricePart& price : prices)
        parts << (price.struck ? QStringLiteral("-") : QStringLiteral("+")) + price.text;
    // The separator keeps neighbouring parts from running together: without it, sizes 1 and 23
    // would read the same as 12 and 3.
    const QString key = parts.join(QChar(0x1f));
    if (const QPixmap* kept = m_largeTileTexts.object(key))
        return *kept;

    auto* texts = new QPixmap(size * dpr);
    texts->setDevicePixelRatio(dpr);
    texts->fill(Qt::transparent);
    {
        // The inner block ends this painter before the pixmap is copied and handed to the store.
        QPainter p(texts);
        p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
        wrappedText(&p, QRect(0, 0, size.width(), 0), product.name, font(option.font, 12, QFont::DemiBold), colors.text, 2);
        priceRow(p, QRect(0, size.height() - 18, size.width(), 18), label, font(option.font, 11), colors.mutedText, prices,
                 {option.font, 12, colors.text, kStruck});
    }
    // Copied before the insertion, which takes ownership and may delete the pixmap at once.
    const QPixmap painted = *texts;
    // The cost is 4 bytes per device pixel. Texts of 150 x 52 at ratio 1 cost 31,200 bytes, so
    // about 67 of them fit in the 2 MiB kept.
    m_largeTileTexts.insert(key, texts, qint64(texts->width()) * texts->height() * 4); // deletes it when it cannot keep it
    return painted;
}

// Paints the card, the picture at the left, the controls at the right and the texts between them.
// The quantity decides between the single cart button and minus, number and plus.
void PosSellProductTileDelegate::paintCompact(QPainter& p, const QRect& rect, const ProductModel& product, double quantity,
                                              const QStyleOptionViewItem& option) const
{
    const QRect tile(rect.topLeft(), QSize(kCompactWidth, kCompactHeight));
    const ProductTileColors colors = ProductTileColors::of(activeTheme());
    const QColor surface = colors.placeholderFill;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(withOpacity(kAccent, (option.state & QStyle::State_MouseOver) ? 0.7 : 0.3), 1));
    p.setBrush(colors.card);
    p.drawRoundedRect(QRectF(tile).adjusted(0.5, 0.5, -0.5, -0.5), 16, 16);
    p.restore();

    const QRectF picture(tile.left() + 10, tile.center().y() - 29, 58, 58);
    // The tinted box lies under the picture and stays visible through its transparent parts.
    TilePainting::box(&p, picture.toRect(), surface, 12);
    const qreal dpr = m_view ? m_view->devicePixelRatioF() : 1.0;
    paintPicture(p, picture, ownPicture(product, pictureSize(picture.size(), dpr)), 12, product.name);

    const bool inCart = quantity > 0;
    const HitAreas areas = hitAreas(rect, inCart);
    // The texts end 8 before the leftmost control. Since minus starts 50 further left than the
    // cart button does, the first unit put into the cart narrows the texts by 50 and can wrap the
    // name anew.
    const int controlsLeft = inCart ? areas.minus.left() : areas.plus.left();
    const int textLeft = int(picture.right()) + 10;
    const int textWidth = controlsLeft - textLeft - 8;
    // Without a painter this call only measures the name, whose height is needed to centre the
    // block before anything is drawn. Font, width and line limit have to match the painting call
    // below.
    const int nameHeight = wrappedText(nullptr, QRect(textLeft, 0, textWidth, 0), product.name, font(option.font, 12, QFont::DemiBold),
                                       colors.text, 2);
    // The 20 is the gap of 2 and the price row of 18. A name 30 high makes a block of 50, which
    // starts 25 above the tile's centre.
    const int top = tile.center().y() - (nameHeight + 20) / 2;
    wrappedText(&p, QRect(textLeft, top, textWidth, 0), product.name, font(option.font, 12, QFont::DemiBold), colors.text, 2);
    priceRow(p, QRect(textLeft, top + nameHeight + 2, textWidth, 18), {}, {}, {}, priceParts(product, Kind::compact),
             {option.font, 12, kAccent, kStruck});

    if (inCart) {
        paintStepButton(p, areas.minus, false, false, surface);
        paintStepButton(p, areas.plus, true, true, surface);
        p.setFont(font(option.font, 13, QFont::Bold));
        p.setPen(colors.text);
        p.drawText(QRect(areas.minus.right() + 1, areas.minus.top(), areas.plus.left() - areas.minus.right() - 1, kStepButton),
                   Qt::AlignCenter, PosSellProductSteps::_fmtQty(quantity));
    } else {
        TilePainting::box(&p, areas.plus, kAccent, 12);
        paintCartSymbol(p, QRectF(areas.plus).adjusted(11, 11, -11, -11), Qt::white);
    }
}

// Paints the row entirely by itself, without the base class, so none of the style's own item
// drawing appears. The quantity goes to compact tiles only; large tiles do not show it.
void PosSellProductTileDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const ProductModel* product = PosProductListModel::recordAt(index);
    if (!product)
        return;
    const auto* model = static_cast<const PosProductListModel*>(index.model());
    if (m_kind == Kind::large)
        paintLarge(*painter, option.rect, *product, option);
    else
        paintCompact(*painter, option.rect, *product, model->quantityAt(index.row()), option);
}

// Acts on the release of the left button over the tile itself and leaves other events to the base
// class. On a compact tile the minus takes a unit off; every other point of either kind of tile
// adds one, including the number between the buttons.
bool PosSellProductTileDelegate::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                                             const QModelIndex& index)
{
    if (event->type() != QEvent::MouseButtonRelease)
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    const auto* mouse = static_cast<QMouseEvent*>(event);
    const ProductModel* product = PosProductListModel::recordAt(index);
    if (!product || mouse->button() != Qt::LeftButton)
        return false;
    // The cell also holds the gaps between the tiles, and a click there must do nothing.
    const QRect tile = m_kind == Kind::large ? largeCard(option.rect) : QRect(option.rect.topLeft(), QSize(kCompactWidth, kCompactHeight));
    if (!tile.contains(mouse->position().toPoint()))
        return false;
    if (m_kind == Kind::compact) {
        const double quantity = static_cast<const PosProductListModel*>(index.model())->quantityAt(index.row());
        const HitAreas areas = hitAreas(option.rect, quantity > 0);
        if (areas.minus.contains(mouse->position().toPoint())) {
            if (m_cartManager)
                PosSellProductSteps::_removeOne(*m_cartManager, *product);
            // Handled even without a cart manager, so that a click on the minus can never go on to
            // the adding below.
            return true;
        }
    }
    // The product is copied into the coroutine, which may outlive both the row and this call. The
    // view is its guard, so a variant chosen after the view is gone adds nothing.
    unawaited(PosSellProductSteps::_addOne(m_cartManager, *product, m_actions, m_kind == Kind::compact, QPointer<QObject>(m_view.data())));
    return true;
}

// ---- view -------------------------------------------------------------------------------------

PosProductGridView::PosProductGridView(PosSellProductTileDelegate::Kind kind, QPointer<PosCartManager> cartManager,
                                       PosSellProductSteps::Actions actions, QWidget* parent)
    : QListView(parent)
    , m_model(new PosProductListModel(this))
    , m_delegate(new PosSellProductTileDelegate(kind, cartManager, std::move(actions), this))
    , m_cartManager(cartManager)
{
    setModel(m_model);
    setItemDelegate(m_delegate);
    setMouseTracking(true);
    // Lets the view measure one item for all, which holds because sizeHint ignores the index.
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    viewport()->setAutoFillBackground(false);
    setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
    setCursor(Qt::PointingHandCursor);
    if (kind == PosSellProductTileDelegate::Kind::large) {
        setViewMode(QListView::IconMode);
        setFlow(QListView::LeftToRight);
        setWrapping(true);
        setResizeMode(QListView::Adjust);
        // Icon mode would otherwise let the user drag the tiles about.
        setMovement(QListView::Static);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    } else {
        setFlow(QListView::LeftToRight);
        setWrapping(false);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setFixedHeight(PosSellProductTileDelegate::kCompactHeight + 12);
    }
    // The handler does not look at which picture arrived; it repaints the viewport, and each
    // visible tile asks for its own picture again.
    connect(&NetworkImageLoader::instance(), &NetworkImageLoader::ready, this, [this] { viewport()->update(); });
    // Without a cart manager the quantities stay at 0, and compact tiles keep showing their cart
    // button.
    if (m_cartManager)
        connect(m_cartManager, &PosCartManager::changed, this, &PosProductGridView::syncWithCart);
}

void PosProductGridView::resizeEvent(QResizeEvent* event)
{
    // Runs before the base class so that its new layout already uses the new cell size.
    fitColumns();
    QListView::resizeEvent(event);
}

// Shares the width out among as many columns as fit at the smallest cell width, so the row is
// filled. Compact tiles have a fixed width and are left alone.
void PosProductGridView::fitColumns()
{
    if (m_delegate->kind() != PosSellProductTileDelegate::Kind::large)
        return;
    // The room the list lays its rows out in: a flow from left to right keeps the vertical
    // scroll bar's width aside whether the bar shows or not, so the columns never change with it.
    const QStyle* look = style();
    const bool overlap = look->pixelMetric(QStyle::PM_ScrollView_ScrollBarOverlap, nullptr, verticalScrollBar()) != 0;
    const int bar = overlap ? 0 : look->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, verticalScrollBar());
    // maximumViewportSize() is the size without any scroll bars, so the bar's width is taken off
    // here by hand, unless the style lays the bar over the content.
    const int room = std::max(0, maximumViewportSize().width() - bar - spacing() * 2 - 1);
    const int minimumCell = PosSellProductTileDelegate::kLargeWidth + PosSellProductTileDelegate::kColumnGap;
    const int columns = std::max(1, room / minimumCell);
    // With a smallest cell of 200, a room of 1050 gives 5 columns of 210. A room of 150 still
    // gives one column of 200, because a cell never gets narrower than the smallest.
    const int cell = std::max(minimumCell, room / columns);
    // Most steps of a resize that leave the cell width as it was end here, without a new layout.
    if (cell == m_delegate->largeCellWidth())
        return;
    // The delegate's size hint and the view's grid have to agree, so both are set together and
    // with the same height.
    m_delegate->setLargeCellWidth(cell);
    setGridSize(QSize(cell, PosSellProductTileDelegate::kLargeHeight + PosSellProductTileDelegate::kRowGap));
}

// The count has to follow the new rows at once, because a changed list starts with all its
// quantities at 0.
void PosProductGridView::setProducts(ProductRows products)
{
    m_model->setProducts(std::move(products));
    syncWithCart();
}

// Asks for the active cart at every call instead of keeping it, so the quantities are those of the
// cart active now.
void PosProductGridView::syncWithCart()
{
    if (m_cartManager)
        m_model->syncWithCart(m_cartManager->activeCart());
}
