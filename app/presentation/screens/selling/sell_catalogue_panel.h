#pragma once

#include "app/presentation/components/pos_sell_product_tile.h"
#include "app/presentation/screens/selling/sell_screen_hooks.h"

#include <QPointer>
#include <QPropertyAnimation>
#include <QWidget>

class QHBoxLayout;
class QLabel;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QToolButton;
class SellProductsScreenState;

// The catalogue side of the selling screen: the mode pills ("Catégories", "Packages",
// "Services"), in product mode the category chips (all products, at most 4 categories, "Plus",
// back) and the products (a grid of large tiles, a page at a time, on extra-large windows, else
// a strip of compact tiles), the packages or service packages of the other modes, and the search
// results of the current mode while the search field holds text.
class SellCataloguePanel : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaxChips = 4;
    static constexpr int kChipScrollMs = 120;
    static constexpr int kPackageTileWidth = 240;

    SellCataloguePanel(SellProductsScreenState& state, QPointer<PosCartManager> cartManager, const SellScreenHooks& hooks,
                       QWidget* parent = nullptr);

    void setLayoutFlags(bool extraLarge, bool wide);
    void refresh();

    // The chip and pill actions; each ends with a redraw.
    void _showCategories();
    void _showPackagesMode();
    void _showServicesMode();
    void _selectAllProducts();
    void _selectCategory(int index);
    void _goBack();
    void _goToPage(int page);

    // The chip row's scroll target after a wheel step (clamped to its range).
    int wheelTarget(int delta) const;
    QScrollArea* chipRow() const { return m_chipScroll; }
    PosProductGridView* grid() const { return m_grid; }
    PosProductGridView* strip() const { return m_strip; }
    QWidget* packageRow() const { return m_packageRow; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum class Page { grid, strip, packages, empty, none };
    PosSellProductSteps::Actions tileActions() const;
    void build();
    void refreshPills();
    void refreshChips();
    void refreshProducts();
    void refreshPagination(size_t productCount, bool shown);
    void refreshPackages(bool searching);
    void showPage(Page page, const QString& emptyText = {});
    // Hands the rows to the view unless it shows these very rows already.
    void setGridProducts(PosProductGridView* view, ProductRows products);

    SellProductsScreenState& m_state;
    QPointer<PosCartManager> m_cartManager;
    const SellScreenHooks& m_hooks;
    bool m_extraLarge = true;
    bool m_wide = true;

    QWidget* m_pills = nullptr;
    QPushButton* m_categoriesPill = nullptr;
    QPushButton* m_packagesPill = nullptr;
    QPushButton* m_servicesPill = nullptr;
    QWidget* m_chipBar = nullptr;
    QScrollArea* m_chipScroll = nullptr;
    QWidget* m_chipHolder = nullptr;
    QHBoxLayout* m_chipLayout = nullptr;
    QToolButton* m_back = nullptr;
    QPropertyAnimation* m_chipAnimation = nullptr;
    QString m_chipKey;
    QStackedWidget* m_pages = nullptr;
    PosProductGridView* m_grid = nullptr;
    PosProductGridView* m_strip = nullptr;
    QScrollArea* m_packageScroll = nullptr;
    QWidget* m_packageRow = nullptr;
    QString m_packageKey;
    QLabel* m_empty = nullptr;
    QWidget* m_pagination = nullptr;
    QHBoxLayout* m_paginationLayout = nullptr;
    QString m_paginationKey;
};
