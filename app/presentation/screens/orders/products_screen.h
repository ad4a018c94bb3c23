#pragma once

#include "app/presentation/state/app_owners.h"
#include "app/utils/enums.h"

#include <QWidget>

class MerchantBloc;
class ProductsTab;
class QLabel;
class QMenu;
class QStackedWidget;
class QTabBar;
class QToolButton;
class SupplementsTab;

// The store's catalogue of restaurant, shopping and gas merchants, second tab of the main screen:
// the products and the supplements in two tabs, each switched on or off sale. The title bar holds
// the sort menu ("Actif", "Nom", "Prix"; "Nom" at first) and the refresh button, which asks for
// both lists again. A horizontal swipe turns the tab.
class ProductsScreen : public QWidget {
    Q_OBJECT
public:
    explicit ProductsScreen(const AppOwners& owners, QWidget* parent = nullptr);

    ProductsTab* productsTab() const { return m_products; }
    SupplementsTab* supplementsTab() const { return m_supplements; }
    int currentIndex() const;
    void selectTab(int index);
    SortProductBy sortBy() const { return m_sort; }
    void setSortBy(SortProductBy sort);

    void _getAllProducts();

protected:
    bool event(QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void build();
    void retranslate();

    MerchantBloc* m_bloc = nullptr;
    OwnerRef<ConnectivityCubit> m_connectivity;
    SortProductBy m_sort = SortProductBy::name;
    QTabBar* _tabCtrl = nullptr;
    QStackedWidget* m_pages = nullptr;
    ProductsTab* m_products = nullptr;
    SupplementsTab* m_supplements = nullptr;
    QToolButton* m_sortButton = nullptr;
    QMenu* m_sortMenu = nullptr;
    QLabel* m_title = nullptr;
};
