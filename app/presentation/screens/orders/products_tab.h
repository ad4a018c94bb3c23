#pragma once

#include "app/data/models/pos/store_product_model.h"
#include "app/presentation/components/rich_keyboard_aware_mixin.h"
#include "app/presentation/state/app_owners.h"
#include "app/presentation/state/list_request.h"
#include "app/utils/enums.h"

#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>
#include <vector>

class MerchantBloc;
class ProductTileModel;
struct ProductTileKind;
class QLabel;
class QLineEdit;
class QListView;
class QStackedLayout;

// One of the two lists of the products screen and the list request it follows.
struct StoreItemsTabKind : ListRequest<ProductModel> {
    QString objectName; // "productsTab", "supplementsTab"
    QString (*title)();  // in the language in force
    QString (*header)();
    const ProductTileKind& tile;

    static const StoreItemsTabKind& products();
    static const StoreItemsTabKind& supplements();
};

// A list of the store's items with their sale switches. It asks for its list when made and takes
// the list of every success state of its request, whoever asked. It draws only its own three
// states: the loader, the error view with its retry, or the search field above either "Aucun
// produit trouvé." or the header and the rows. The search keeps the items whose name, in lower
// case, holds the typed text in lower case; it lives as long as the tab. A switch without a true
// answer is settled by reading the list again (unless a read already runs): its item takes the
// listed state, and the message shows once when the list shows it did not switch.
class StoreItemsTab : public QWidget {
    Q_OBJECT
public:
    StoreItemsTab(const StoreItemsTabKind& kind, MerchantBloc* bloc, OwnerRef<ConnectivityCubit> connectivity, QWidget* parent = nullptr);
    // The list it took goes, the machine's copy too, and the memory back to the system.
    ~StoreItemsTab() override;

    // The items listed for a search and an order: the names holding search (already lower case),
    // by status (on sale first), by name, or by price from the lowest; names in plain character
    // order, and by name among equals.
    static std::vector<ProductModel> listed(const std::vector<ProductModel>& records, const QString& search, SortProductBy sort);

    const StoreItemsTabKind& kind() const { return m_kind; }
    const std::vector<ProductModel>& records() const { return m_records; }
    ProductTileModel* model() const { return m_model; }
    QListView* listView() const { return m_list; }
    QLineEdit* searchField() const { return m_search; }
    // What it draws now: "none", "loading", "error", "empty" or "list".
    QString shownState() const;

    void setSortBy(SortProductBy sort);
    // join: leave it to a read of the list under way (as the tab opens: the order desk asks for
    // the catalogue too, and both take the one reply).
    void sendRequest(bool join = false);

protected:
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void onState(const MerchantStatePtr& state);
    void onSearch(const QString& typed);
    void onChanged(const QString& productId, bool value);
    // Follows every switch of the tab's kind, whoever settled it.
    void followSwitches();
    void redraw();
    void retranslate();

    const StoreItemsTabKind& m_kind;
    MerchantBloc* m_bloc;
    std::vector<ProductModel> m_records;
    QString m_searchText;
    SortProductBy m_sort = SortProductBy::name;

    ProductTileModel* m_model;
    QStackedLayout* m_stack;
    QLineEdit* m_search;
    QStackedLayout* m_content;
    QLabel* m_empty;
    QLabel* m_header;
    QListView* m_list;
    // Follows the scanner's keyboard mode: each change it announces redraws the screen.
    RichKeyboardAwareMixin m_keyboardAware{this, [this] { redraw(); }};
};

class ProductsTab : public StoreItemsTab {
    Q_OBJECT
public:
    ProductsTab(MerchantBloc* bloc, OwnerRef<ConnectivityCubit> connectivity, QWidget* parent = nullptr)
        : StoreItemsTab(StoreItemsTabKind::products(), bloc, std::move(connectivity), parent)
    {
    }
};

class SupplementsTab : public StoreItemsTab {
    Q_OBJECT
public:
    SupplementsTab(MerchantBloc* bloc, OwnerRef<ConnectivityCubit> connectivity, QWidget* parent = nullptr)
        : StoreItemsTab(StoreItemsTabKind::supplements(), bloc, std::move(connectivity), parent)
    {
    }
};
