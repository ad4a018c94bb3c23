#pragma once

#include "app/data/models/pos/store_product_model.h"
#include "app/data/writes/catalogue_creation_write.h"
#include "app/data/writes/write_pipeline.h"
#include "app/presentation/components/rich_keyboard_aware_mixin.h"
#include "app/presentation/components/selected_product_package.h"

#include <QHash>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QVariantAnimation>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <optional>
#include <vector>

class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
class QStackedWidget;
class QToolButton;
class TitledSheet;
class WriteAction;
template <typename Record>
class RecordListModel;

// The page that composes a new product package: a name, products picked from the catalogue with
// a quantity and, when wanted, a price of their own in the package. The create button appears
// once the catalogue has loaded; the package is sent with its products in the order they were
// picked, and the page closes with true once the backend confirms it. A failed creation keeps the
// name and the selection. Each package goes through the record of unsettled writes (see
// CatalogueCreation): while one of that name whose reply was lost is being checked, on this page,
// one opened again or after a restart, the create button looks it up again and sends nothing.
// Picked products stay picked across catalogue reloads, also those the
// reloaded catalogue no longer holds.
class CreatePackageScreen : public QWidget {
    Q_OBJECT
public:
    explicit CreatePackageScreen(QWidget* parent = nullptr);
    ~CreatePackageScreen() override;

    const std::vector<ProductModel>& products() const { return m_products; }
    const QStringList& selectedIds() const { return m_selectedOrder; }
    const QHash<QString, double>& customPrices() const { return m_customPrices; }
    const QHash<QString, double>& productQuantities() const { return m_productQuantities; }
    bool isLoading() const { return m_loading; }
    bool isCreating() const { return m_creating; }
    // A package of the name typed was sent and is still being checked.
    bool isUnconfirmed() const;
    QLineEdit* nameField() const { return m_name; }
    QLineEdit* searchField() const { return m_search; }
    QListView* productList() const { return m_list; }
    QPushButton* createButton() const { return m_create; }
    QToolButton* selectionBadge() const { return m_badge; }
    QWidget* overlay() const { return m_overlay; }
    // The selected-products sheet while it is open.
    TitledSheet* selectedSheet() const { return m_sheet; }
    QListView* selectedSheetList() const { return m_sheetList; }

    void _onProductSelectionChanged(const ProductModel& product, bool selected, std::optional<double> price, double quantity);
    QCoro::Task<> _getAllProducts();
    std::vector<ProductModel> _filteredProducts() const;
    QCoro::Task<> _showSelectedProductsBottomSheet();
    QCoro::Task<> _createPackage();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // Empties the page (once its package is made, just before it closes).
    void clearForm();
    std::vector<SelectedProductPackage> rowsOf(const std::vector<ProductModel>& products) const;
    std::vector<ProductModel> selectedProducts() const;
    void redraw();
    void placeButton();
    void showMessage(const QString& text, const QColor& background);

    std::vector<ProductModel> m_products;
    QStringList m_selectedOrder;                  // the picked ids, in the order they were picked
    QHash<QString, ProductModel> m_selected;      // picked id -> product
    QHash<QString, double> m_customPrices;        // only prices that differ from the catalogue's
    QSet<QString> m_unreadablePrices;              // rows whose typed price the reader cannot take
    QHash<QString, double> m_productQuantities;
    bool m_loading = false;
    bool m_creating = false;
    // The package's creation: the page closes with true once it is done, by its answer or found
    // later; while one of the name typed is being checked the create button looks it up.
    WriteAction* m_write;

    QToolButton* m_badge;
    QLineEdit* m_name;
    QLineEdit* m_search;
    QStackedWidget* m_area;
    QLabel* m_emptyText;
    QListView* m_list;
    RecordListModel<SelectedProductPackage>* m_model;
    SelectedProductPackageDelegate* m_delegate;
    QStringList m_shownIds;
    QPushButton* m_create;
    QVariantAnimation m_fabScale;
    QWidget* m_overlay;
    QPointer<TitledSheet> m_sheet;
    QPointer<QListView> m_sheetList;
    // Follows the scanner's keyboard mode: each change it announces redraws the screen.
    RichKeyboardAwareMixin m_keyboardAware{this, [this] { update(); }};
};
