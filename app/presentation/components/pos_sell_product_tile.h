#pragma once

#include "app/data/models/pos/sale_product.h"
#include "app/data/models/pos/store_product_model.h"
#include "app/presentation/state/pos_cart_manager.h"
#include "app/presentation/state/product_rows.h"
#include "app/presentation/components/tile_painting.h"

#include <QAbstractListModel>
#include <QCache>
#include <QColor>
#include <QListView>
#include <QPixmap>
#include <QPointer>
#include <QStyledItemDelegate>

#include <qcoro/qcorotask.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <vector>

class QAbstractItemView;

// The cart steps of the selling grid's product tiles, written once for both tiles.
namespace PosSellProductSteps {

using ProductAction = std::function<void(const ProductModel&)>;
// Shows the variant picker for a product with variants; none when it was closed without a choice.
using VariantPicker = std::function<QCoro::Task<std::optional<ProductModel>>(ProductModel)>;

// What a tap on a tile does besides adding to the cart.
struct Actions {
    ProductAction onAddWithContainer; // a product sold in a returnable container goes here
    ProductAction onTapOverride;      // when set, the product goes here and the cart is untouched
    VariantPicker pickProductVariant; // when unset, a product with variants is added as it is
};

// The product itself, as a picker that chose nothing else gives it.
QCoro::Task<std::optional<ProductModel>> unchanged(ProductModel product);

// The line a first tap adds: one unit at the selling price, the discount price as promotion
// when it is above 0.
SaleProduct lineOf(const ProductModel& product);
// The quantity of the product in the active cart, over its lines; 0 without one.
double quantityInCart(const PosCartNotifier& cart, const QString& productId);
// Adds one unit: a variant first when the product has some (nothing when none is chosen or
// guard is gone meanwhile), then the override, the container choice (the compact tile always
// hands a container product over; the large one only when the action is set), else one unit at
// the tile's prices (PosCartNotifier::addOneOf).
QCoro::Task<> _addOne(QPointer<PosCartManager> cartManager, ProductModel product, Actions actions, bool compact,
                      QPointer<QObject> guard);
// Takes one unit from the product's line at the tile's prices (else its first line): a line of 1
// or less goes, otherwise quantity - 1. Nothing without a line.
void _removeOne(PosCartManager& cartManager, const ProductModel& product);
// 2 for 2.0, otherwise the shortest decimal text (1.5, 0.25).
QString _fmtQty(double quantity);

} // namespace PosSellProductSteps

// The products of a grid or strip, each with the quantity the active cart holds of it. A cart
// change updates only the rows whose quantity changed.
class PosProductListModel : public QAbstractListModel {
public:
    explicit PosProductListModel(QObject* parent = nullptr);

    // A list of the same products in the same order replaces the records without a reset (the
    // quantities stay); any other list resets the model.
    void setProducts(ProductRows products);
    const ProductRows& records() const { return m_products; }
    // Reads the quantities from the cart and signals the rows that changed.
    void syncWithCart(const PosCartNotifier& cart);
    double quantityAt(int row) const;

    // The product of a row of a model of this kind, nullptr for any other index.
    static const ProductModel* recordAt(const QModelIndex& index);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    ProductRows m_products;
    std::vector<double> m_quantities;
};

// One price of a tile, as painted, in painting order.
using TilePricePart = TilePainting::PricePart;

// Paints the rows of a PosProductListModel as product tiles and runs their taps:
// - large (PosSellProductTile): a picture card as wide as the grid's cell (at least 250) and 150
//   high, the name and "Prix : " with the regular price struck before the current one; a tap
//   anywhere adds one unit;
// - compact (PosSellProductMiniTile): a row 270 wide, 96 high, with a 58 x 58 picture, the name,
//   the current price first, and the add square, or minus, the quantity and plus (_StepBtn) when
//   the cart holds some; minus takes one unit, elsewhere adds one.
// Pictures are asked of the network picture loader for painted rows only, at the shown size; a
// product without a picture of its own shows its initials on a tinted box. The cards take the
// colours of the theme in force.
class PosSellProductTileDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    enum class Kind { large, compact };
    static inline const QColor kAccent = QColor::fromRgba(0xFFDC5D2A);
    static constexpr int kLargeWidth = 250;
    static constexpr int kLargeHeight = 150;
    static constexpr int kRowGap = 15;
    static constexpr int kColumnGap = 7;
    static constexpr int kCompactWidth = 270;
    static constexpr int kCompactHeight = 96;
    static constexpr int kCompactGap = 10;
    static constexpr int kStepButton = 30;

    PosSellProductTileDelegate(Kind kind, QPointer<PosCartManager> cartManager, PosSellProductSteps::Actions actions,
                               QAbstractItemView* view);

    Kind kind() const { return m_kind; }
    static std::vector<TilePricePart> priceParts(const ProductModel& product, Kind kind);
    // Where the compact tile's controls sit in its row rect (quantity above 0: minus and plus;
    // else the add square as plus and an empty minus).
    struct HitAreas {
        QRect minus;
        QRect plus;
    };
    static HitAreas hitAreas(const QRect& rowRect, bool inCart);

    // The width of a large tile's cell (tile and column gap), at least kLargeWidth + kColumnGap.
    void setLargeCellWidth(int width) { m_largeCellWidth = std::max(width, kLargeWidth + kColumnGap); }
    int largeCellWidth() const { return m_largeCellWidth; }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

protected:
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

private:
    void paintLarge(QPainter& painter, const QRect& rect, const ProductModel& product, const QStyleOptionViewItem& option) const;
    void paintCompact(QPainter& painter, const QRect& rect, const ProductModel& product, double quantity,
                      const QStyleOptionViewItem& option) const;
    class LargeTileChrome;
    // The size a tile's picture is asked for at: the shown width on the device, 200 (large) or 58
    // (compact) wide, with the box's proportions.
    QSize pictureSize(const QSizeF& box, qreal dpr) const;
    // The picture clipped to the box's rounded corners, or the placeholder of the product named
    // name without one.
    static void paintPicture(QPainter& painter, const QRectF& box, const std::optional<QPixmap>& picture, int radius,
                             const QString& name);

    // The name and price of a large tile, painted once into a picture of size and kept (a few
    // screens' worth): laying text out is most of a tile's painting, and the whole grid is
    // painted again whenever a dialog opens over it or closes.
    QPixmap largeTileTexts(const ProductModel& product, QSize size, const QStyleOptionViewItem& option, qreal dpr) const;

    Kind m_kind;
    int m_largeCellWidth = kLargeWidth + kColumnGap;
    QPointer<PosCartManager> m_cartManager;
    PosSellProductSteps::Actions m_actions;
    QPointer<QAbstractItemView> m_view;
    mutable QCache<QString, QPixmap> m_largeTileTexts;
};

// A list view showing its own PosProductListModel as a grid of large tiles that share the width
// it has (as many columns as 250-wide tiles fit) or a horizontal strip of compact ones; rows repaint as their pictures arrive, and the quantities follow the active
// cart. The Cashier desk's editor reuses it with an onTapOverride.
class PosProductGridView : public QListView {
    Q_OBJECT
public:
    PosProductGridView(PosSellProductTileDelegate::Kind kind, QPointer<PosCartManager> cartManager,
                       PosSellProductSteps::Actions actions, QWidget* parent = nullptr);

    PosProductListModel& products() const { return *m_model; }
    PosSellProductTileDelegate& delegate() const { return *m_delegate; }
    void setProducts(ProductRows products);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void syncWithCart();
    // A grid of large tiles shares its width among as many columns as fit.
    void fitColumns();

    PosProductListModel* m_model;
    PosSellProductTileDelegate* m_delegate;
    QPointer<PosCartManager> m_cartManager;
};
