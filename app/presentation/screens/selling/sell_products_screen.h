#pragma once

#include "app/presentation/screens/selling/catalogue_search.h"
#include "app/presentation/screens/selling/sell_screen_hooks.h"

#include "app/presentation/navigation/tab_back_guard.h"
#include "app/presentation/state/app_owners.h"
#include "app/presentation/state/pos_cart_manager.h"

#include <QPointer>
#include <QWidget>

class Clock;
class CustomerPicker;
class NoSessionBody;
class QBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QToolButton;
class SellCartPanel;
class SellCataloguePanel;
class SellProductsScreenState;

// The selling screen ("Vendre"), a tab of the main screen: the title bar (refresh, close session,
// saved carts with their count), the row of scan, search, customer and service packages, a line
// that says so while the register's open session could not be checked, and the body: a spinner while the catalogue first loads, the closed-register text without a
// session, else the catalogue beside the cart (window ≥ 1200 wide: cart column on the right, a
// third of the width) or above it (narrower: the cart only while it has lines). It owns the
// screen state and is drawn again on every change of the state and of the cart manager.
class SellProductsScreen : public QWidget, public TabBackGuard {
    Q_OBJECT
public:
    static constexpr int kWideWidth = 1200;
    static constexpr int kExtraLargeWidth = 900;

    explicit SellProductsScreen(const AppOwners& owners, QWidget* parent = nullptr);
    explicit SellProductsScreen(const AppOwners& owners, Clock& clock, QWidget* parent = nullptr);
    // A screen on a given cart manager (outside the root view: none is taken from the root).
    SellProductsScreen(const AppOwners& owners, Clock& clock, PosCartManager* cartManager, QWidget* parent = nullptr);
    ~SellProductsScreen() override;

    // The owners it was made with, for the parts of the screen that live in other files.
    const AppOwners& owners() const { return m_owners; }

    SellProductsScreenState& state() const { return *m_state; }
    SellScreenHooks& hooks() { return m_hooks; }
    SellCataloguePanel* catalogue() const { return m_catalogue; }
    SellCartPanel* cartPanel() const { return m_cart; }
    CustomerPicker* customerPicker() const { return m_customerPicker; }
    bool isWide() const { return m_wide; }
    bool isExtraLarge() const { return m_extraLarge; }
    // The width the layout is decided on: the shell's tab layout width, else the window's.
    int layoutWidth() const;

    // The search field's steps.
    void _searchProduct();
    void onSearchChanged(const QString& text);
    void clearSearch();
    // The refresh button: asks first when the cart has lines.
    void _askRefresh();
    // The closed-register page is shown instead of the catalogue (no session where selling needs
    // one): nothing is put in the cart.
    bool registerClosed() const;
    void onCustomerChosen(const CustomerModel& customer);
    // Back requests while the printer sheet is shown: the sheet hides (the last sale forgotten),
    // unless the sale-status overlay is shown too, when the screen stays as it is.
    bool answersBack() const override;
    void onBackRequested() override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void build();
    QWidget* buildTitleBar();
    QWidget* buildSecondRow();
    QWidget* buildUncheckedNotice();
    void redraw();
    void relayout();
    void retranslate();

    AppOwners m_owners;
    Clock& m_clock;
    SellProductsScreenState* m_state;
    QPointer<PosCartManager> m_cartManager;
    SellScreenHooks m_hooks;
    CatalogueSearch m_search;
    bool m_wide = true;
    bool m_extraLarge = true;
    bool m_automaticRegister = false;

    QLabel* m_title = nullptr;
    QToolButton* m_refresh = nullptr;
    QWidget* m_refreshing = nullptr;
    QToolButton* m_closeSession = nullptr;
    QToolButton* m_savedCarts = nullptr;
    QLabel* m_savedBadge = nullptr;
    QWidget* m_secondRow = nullptr;
    QToolButton* m_scan = nullptr;
    QLineEdit* m_searchField = nullptr;
    CustomerPicker* m_customerPicker = nullptr;
    QToolButton* m_servicePackages = nullptr;
    QWidget* m_uncheckedNotice = nullptr;
    QLabel* m_uncheckedText = nullptr;
    QPushButton* m_uncheckedCheck = nullptr;
    QStackedWidget* m_body = nullptr;
    NoSessionBody* m_closedRegister = nullptr;
    QWidget* m_sellingArea = nullptr;
    QBoxLayout* m_sellingLayout = nullptr;
    QWidget* m_divider = nullptr;
    SellCataloguePanel* m_catalogue = nullptr;
    SellCartPanel* m_cart = nullptr;
};
