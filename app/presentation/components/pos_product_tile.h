#pragma once

#include "app/data/models/pos/store_product_model.h"
#include "app/presentation/components/record_list_model.h"
#include "app/presentation/components/tile_painting.h"

#include <QColor>
#include <QFont>
#include <QListView>
#include <QPointer>
#include <QRect>
#include <QStyledItemDelegate>

#include <functional>
#include <vector>

class QAbstractItemView;
class QPainter;

// One product of the catalogue management grid, painted for a list delegate: the picture filling
// a card (corner radius 10, thin accent border; the product's initials on a tinted box without a
// picture of its own), a footer in the theme's card colour over its lower edge with the name
// on up to two lines, "Prix : " and the price (the selling price struck through before the
// discount price when that is above 0), the stock at the footer's right end, and, for an editable
// tile, a round edit badge in the top-right corner. Numbers are whole, halves away from zero,
// in plain digits.
class PosProductTile {
public:
    static inline const QColor kAccent = QColor::fromRgba(0xFFDC5D2A);
    static constexpr int kMaxWidth = 250;
    static constexpr int kHeight = 150;
    static constexpr int kRowGap = 15;
    static constexpr int kColumnGap = 7;
    static constexpr int kBadge = 26;
    static constexpr int kFooterHeight = 52;

    // One price as painted, in painting order.
    using PricePart = TilePainting::PricePart;

    // The nearest whole number, halves away from zero: "1500" for 1500.4, "13" for 12.6.
    static QString wholeNumber(double value);
    static std::vector<PricePart> priceParts(const ProductModel& product);
    static QString quantityText(const ProductModel& product) { return wholeNumber(product.quantity.toDouble()); }
    // "Prix : " / "Price : ", in the active language.
    static QString priceLabel();
    // The edit badge of a card: 6 from its top and right edges.
    static QRect editBadge(const QRect& card);

    // Paints product in card; the picture is asked of the network picture loader at the card's
    // largest size in device pixels (dpr), so a grid that narrows its cards reuses it.
    static void paint(QPainter& painter, const QRect& card, const ProductModel& product, bool editable, const QFont& base,
                      qreal dpr);
    // The picture's size in device pixels, as asked of the loader.
    static QSize pictureSize(qreal dpr);
};

// Paints the rows of a RecordListModel<ProductModel> as PosProductTile cards filling each cell
// less the grid's gaps. With an edit action the cards carry the edit badge, and a click on the
// badge (only there) runs it with the row's product; without one nothing reacts. An edit gate,
// when given, is asked at each paint and click whether the action is allowed now.
class PosProductTileDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using EditAction = std::function<void(const ProductModel&)>;
    using EditGate = std::function<bool()>;

    PosProductTileDelegate(EditAction onEdit, EditGate mayEdit, QAbstractItemView* view);

    bool editable() const { return m_onEdit && (!m_mayEdit || m_mayEdit()); }
    // The card of a cell.
    static QRect cardRect(const QRect& cell);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

protected:
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

private:
    EditAction m_onEdit;
    EditGate m_mayEdit;
    QPointer<QAbstractItemView> m_view;
};

// The management grid of products: RecordListModel<ProductModel> rows as PosProductTile cards,
// as many columns as fit at most kMaxWidth wide (kColumnGap apart), kHeight high (kRowGap apart).
// Only the visible rows are painted, so thousands of products scroll smoothly; rows repaint as
// their pictures arrive.
class PosProductTileGrid : public QListView {
    Q_OBJECT
public:
    PosProductTileGrid(const QString& objectName, PosProductTileDelegate::EditAction onEdit,
                       PosProductTileDelegate::EditGate mayEdit = {}, QWidget* parent = nullptr);

    void setProducts(std::vector<ProductModel> products);
    const std::vector<ProductModel>& products() const;
    PosProductTileDelegate& tileDelegate() const { return *m_delegate; }
    // The columns for a viewport width.
    static int columnsFor(int width);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeCells();

    RecordListModel<ProductModel>* m_model;
    PosProductTileDelegate* m_delegate;
};
