#pragma once

#include "app/data/models/pos/store_product_model.h"

#include <QHash>
#include <QStyledItemDelegate>
#include <QVariantAnimation>

#include <functional>
#include <optional>

class QAbstractItemView;
class QLineEdit;
class NetworkImageRows;

// One row of the package composition lists: the product, whether it is part of the new package,
// and the price and quantity the creation screen has recorded for it (none when it has none; it
// records no price equal to the catalogue price).
struct SelectedProductPackage {
    ProductModel product;
    bool isSelected = false;
    std::optional<double> price;
    std::optional<double> quantity;
};

// Paints and runs the rows of a list of SelectedProductPackage. A tap on a row reports the
// opposite of its selected state with the values of its two fields; selecting a product from its
// row opens the fields (price, quantity) there, and they stay open whenever the product is
// selected. Each edit of a field reports the product selected with both values. The texts of the
// fields are kept per product from the first time the row is shown, across deselecting and
// selecting again. A list made for another view starts with no row open, so the rows of a product
// selected elsewhere show their price, "Prix modifié" and quantity as text.
class SelectedProductPackageDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using OnSelectionChanged =
        std::function<void(const ProductModel& product, bool selected, std::optional<double> price, double quantity)>;
    static constexpr int kHeight = 138;
    static inline const QColor kAccent = QColor::fromRgba(0xFFDC5D2A);

    struct RowState {
        bool _editing = false;
        QString priceText;
        QString quantityText;
    };

    SelectedProductPackageDelegate(QAbstractItemView* view, OnSelectionChanged onSelectionChanged);

    // The texts and flag of a product's row, none before the row was first shown.
    const RowState* rowState(const QString& productId) const;
    // Opens the fields of the selected rows selected from here and closes the others; the view
    // calls it after every change of its model.
    void syncEditors();
    // Runs a tap on the row of index, as the mouse does.
    void tap(const QModelIndex& index);

    // A price field's value: none when empty, not a number (refused at creation) when the amount
    // reader cannot take it.
    static std::optional<double> readPrice(const QString& text);
    // A quantity field's value as the shared amount reader reads it ("," as "."): 1 when empty,
    // 0 (refused at creation) when it does not read, is too long or has decimals the product
    // does not take.
    static double readQuantity(const QString& text, bool decimalsAllowed = true);
    // A recorded real as the row writes it: 1800 -> "1800.0".
    static QString realText(double value);
    // Where the two fields sit in a row at rect.
    static QRect fieldsRect(const QRect& row);
    // The price line of a row shown without its fields: "<price> FCFA".
    static QString priceLine(const SelectedProductPackage& row);
    // "Qté: " and the recorded quantity, or 1.
    static QString quantityLine(const SelectedProductPackage& row);
    // Whether the row shows the chip "Prix modifié".
    static bool showsChangedPrice(const SelectedProductPackage& row);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

protected:
    // Taps are read on the view's viewport before the view sees them: a view hands the presses on
    // a row that shows its fields to those fields, never to the delegate.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    RowState& stateFor(const SelectedProductPackage& row) const;
    void report(const ProductModel& product, bool selected) const;
    void paintPicture(QPainter& painter, const QRect& box, const SelectedProductPackage& row, int rowIndex) const;

    QAbstractItemView* m_view;
    OnSelectionChanged m_onSelectionChanged;
    mutable QHash<QString, RowState> m_states;
    NetworkImageRows* m_images;
    QVariantAnimation m_press;
    int m_pressedRow = -1;
};
