#pragma once

#include "app/data/models/pos/store_product_model.h"
#include "app/presentation/components/rich_keyboard_aware_mixin.h"
#include "app/presentation/state/kept_list.h"
#include "app/utils/enums.h"
#include "app/presentation/state/app_owners.h"

#include <QWidget>

#include <qcoro/qcorotask.h>

#include <map>
#include <vector>

class CatalogueListPage;
class PosProductTileGrid;
class QMenu;
class QToolButton;

// The merchant's whole catalogue as a grid of product tiles, searched by name, sorted by one of
// four keys and reloaded on demand (a reload always restores the name order). A user with the
// product edit right opens the product editor from a tile's badge; the catalogue reloads when
// the editor reports a saved change. The catalogue is read whole, one read at a time
// (kept_list.h): a failed or partial read keeps the tiles and says why they are not refreshed.
class ProductsManagementScreen : public QWidget {
    Q_OBJECT
public:
    explicit ProductsManagementScreen(const AppOwners& owners, QWidget* parent = nullptr);

    const std::vector<ProductModel>& products() const { return m_products; }
    // The products shown: those whose lower-cased name holds the search text, in list order.
    std::vector<ProductModel> shownProducts() const;
    bool isLoading() const { return m_read.isReading(); }
    const KeptListState& listState() const { return m_read; }
    PosProductTileGrid* grid() const { return m_grid; }
    QToolButton* sortButton() const { return m_sortButton; }
    // The sort menu as it opens now.
    QMenu* sortMenu();

    // Reads the catalogue again (after the read under way, when one is).
    void _getAllProducts();
    void _sortProducts(PoSSortProductBy key);
    QCoro::Task<> _editProduct(ProductModel product);

    // Sorts by lower-cased name, character code by character code.
    static void sortByName(std::vector<ProductModel>& products);

private:
    void redraw();
    void fillSortLabels();

    KeptList<ProductModel> m_read;
    std::vector<ProductModel> m_products; // the list read, in the order chosen
    QString m_searchText;
    std::map<PoSSortProductBy, QString> m_sortLabels;
    PosProductTileGrid* m_grid;
    CatalogueListPage* m_body;
    QToolButton* m_sortButton;
    QMenu* m_menu = nullptr;
    // Follows the scanner's keyboard mode: each change it announces redraws the screen.
    RichKeyboardAwareMixin m_keyboardAware{this, [this] { update(); }};
};
