#include "app/presentation/screens/selling/sell_catalogue_panel.h"

#include "app/config/app_localizations.h"
#include "app/presentation/components/painted_icons.h"
#include "app/presentation/components/pos_package_mini_tile.h"
#include "app/presentation/components/snack_bar.h"
#include "app/presentation/components/styled_label.h"
#include "app/presentation/screens/selling/sell_catalogue_paging.h"
#include "app/presentation/screens/selling/sell_package_adds.h"
#include "app/presentation/screens/selling/sell_products_screen_state.h"
#include "app/utils/globals.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <utility>

namespace {

QString tr2(const char* french, const char* english)
{
    return AppLocalizations::of().choose(QString::fromUtf8(french), QString::fromUtf8(english));
}

const char* kPillStyle = "QPushButton { border: 1px solid rgba(220, 93, 42, 120); border-radius: 12px; padding: 0 16px;"
                         " font-size: 13px; font-weight: 600; color: #DC5D2A; background: transparent; }"
                         "QPushButton:checked { background: #DC5D2A; color: white; }";

QPushButton* pill(const QString& objectName)
{
    auto* button = new QPushButton;
    button->setObjectName(objectName);
    button->setCheckable(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QString::fromLatin1(kPillStyle));
    button->setFixedHeight(34);
    return button;
}

QScrollArea* horizontalRow(const QString& objectName, QWidget* content)
{
    auto* scroll = new QScrollArea;
    scroll->setObjectName(objectName);
    scroll->setWidget(content);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    scroll->viewport()->setAutoFillBackground(false);
    content->setAutoFillBackground(false);
    return scroll;
}

ProductRows productsOfCategory(const QString& code)
{
    return ProductRows::matching(posProducts.shared(),
                                 [&code](const ProductModel& product) { return product.productCategoryCode == code; });
}

void clearLayout(QHBoxLayout* layout)
{
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* widget = item->widget())
            widget->deleteLater();
        delete item;
    }
}

} // namespace

SellCataloguePanel::SellCataloguePanel(SellProductsScreenState& state, QPointer<PosCartManager> cartManager,
                                       const SellScreenHooks& hooks, QWidget* parent)
    : QWidget(parent), m_state(state), m_cartManager(std::move(cartManager)), m_hooks(hooks)
{
    setObjectName(QStringLiteral("cataloguePanel"));
    build();
}

// The tiles' steps read the hooks when a tile is tapped: the steps join the screen after its
// layout is built.
PosSellProductSteps::Actions SellCataloguePanel::tileActions() const
{
    const SellScreenHooks* hooks = &m_hooks;
    PosSellProductSteps::Actions actions;
    actions.onAddWithContainer = [hooks](const ProductModel& product) {
        if (hooks->_addCatalogProductWithContainer)
            hooks->_addCatalogProductWithContainer(product);
    };
    actions.pickProductVariant = [hooks](ProductModel product) -> QCoro::Task<std::optional<ProductModel>> {
        if (hooks->pickProductVariant)
            return hooks->pickProductVariant(std::move(product));
        return PosSellProductSteps::unchanged(std::move(product));
    };
    return actions;
}

void SellCataloguePanel::build()
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 4, 12, 4);
    column->setSpacing(8);

    m_pills = new QWidget;
    auto* pills = new QHBoxLayout(m_pills);
    pills->setContentsMargins(0, 0, 0, 0);
    pills->setSpacing(8);
    m_categoriesPill = pill(QStringLiteral("categoriesPill"));
    m_packagesPill = pill(QStringLiteral("packagesPill"));
    m_servicesPill = pill(QStringLiteral("servicesPill"));
    connect(m_categoriesPill, &QPushButton::clicked, this, &SellCataloguePanel::_showCategories);
    connect(m_packagesPill, &QPushButton::clicked, this, &SellCataloguePanel::_showPackagesMode);
    connect(m_servicesPill, &QPushButton::clicked, this, &SellCataloguePanel::_showServicesMode);
    pills->addWidget(m_categoriesPill);
    pills->addWidget(m_packagesPill);
    pills->addWidget(m_servicesPill);
    pills->addStretch(1);
    column->addWidget(m_pills);

    m_chipBar = new QWidget;
    auto* chipBar = new QHBoxLayout(m_chipBar);
    chipBar->setContentsMargins(0, 0, 0, 0);
    m_chipHolder = new QWidget;
    m_chipLayout = new QHBoxLayout(m_chipHolder);
    m_chipLayout->setContentsMargins(0, 0, 0, 0);
    m_chipLayout->setSpacing(8);
    m_chipScroll = horizontalRow(QStringLiteral("categoryChipRow"), m_chipHolder);
    m_chipScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_chipScroll->viewport()->installEventFilter(this);
    m_chipAnimation = new QPropertyAnimation(m_chipScroll->horizontalScrollBar(), "value", this);
    m_chipAnimation->setDuration(kChipScrollMs);
    m_chipAnimation->setEasingCurve(QEasingCurve::OutCubic);
    m_state._chipScrollController.view = m_chipScroll;
    m_back = new QToolButton;
    m_back->setObjectName(QStringLiteral("categoryBackButton"));
    m_back->setIcon(paintedIcon(PaintedIcon::back, PosSellProductTileDelegate::kAccent, 20));
    m_back->setAutoRaise(true);
    m_back->setCursor(Qt::PointingHandCursor);
    connect(m_back, &QToolButton::clicked, this, &SellCataloguePanel::_goBack);
    chipBar->addWidget(m_chipScroll, 1);
    chipBar->addWidget(m_back);
    column->addWidget(m_chipBar);

    m_pages = new QStackedWidget;
    m_grid = new PosProductGridView(PosSellProductTileDelegate::Kind::large, m_cartManager, tileActions());
    m_grid->setObjectName(QStringLiteral("productGrid"));
    m_strip = new PosProductGridView(PosSellProductTileDelegate::Kind::compact, m_cartManager, tileActions());
    m_strip->setObjectName(QStringLiteral("productStrip"));
    m_packageRow = new QWidget;
    m_packageRow->setObjectName(QStringLiteral("packageRow"));
    new QHBoxLayout(m_packageRow);
    m_packageRow->layout()->setContentsMargins(0, 0, 0, 0);
    m_packageRow->layout()->setSpacing(10);
    m_packageScroll = horizontalRow(QStringLiteral("packageStrip"), m_packageRow);
    m_packageScroll->setFixedHeight(96 + 16);
    m_empty = styledLabel(QStringLiteral("catalogueEmptyLabel"), 14, QFont::Normal);
    m_empty->setAlignment(Qt::AlignCenter);
    auto* stripHolder = new QWidget;
    auto* stripColumn = new QVBoxLayout(stripHolder);
    stripColumn->setContentsMargins(0, 0, 0, 0);
    stripColumn->addWidget(m_strip);
    stripColumn->addStretch(1);
    auto* packageHolder = new QWidget;
    auto* packageColumn = new QVBoxLayout(packageHolder);
    packageColumn->setContentsMargins(0, 0, 0, 0);
    packageColumn->addWidget(m_packageScroll);
    packageColumn->addStretch(1);
    m_pages->addWidget(m_grid);
    m_pages->addWidget(stripHolder);
    m_pages->addWidget(packageHolder);
    m_pages->addWidget(m_empty);
    m_pages->addWidget(new QWidget);
    column->addWidget(m_pages, 1);

    m_pagination = new QWidget;
    m_pagination->setObjectName(QStringLiteral("pageRow"));
    m_paginationLayout = new QHBoxLayout(m_pagination);
    m_paginationLayout->setContentsMargins(0, 0, 0, 0);
    m_paginationLayout->setSpacing(4);
    column->addWidget(m_pagination);
}

void SellCataloguePanel::setLayoutFlags(bool extraLarge, bool wide)
{
    m_extraLarge = extraLarge;
    m_wide = wide;
}

bool SellCataloguePanel::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_chipScroll->viewport() && event->type() == QEvent::Wheel) {
        const auto* wheel = static_cast<QWheelEvent*>(event);
        const int delta = wheel->angleDelta().y() != 0 ? wheel->angleDelta().y() : wheel->angleDelta().x();
        m_chipAnimation->stop();
        m_chipAnimation->setStartValue(m_chipScroll->horizontalScrollBar()->value());
        m_chipAnimation->setEndValue(wheelTarget(delta));
        m_chipAnimation->start();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

int SellCataloguePanel::wheelTarget(int delta) const
{
    const QScrollBar* bar = m_chipScroll->horizontalScrollBar();
    const int from = m_chipAnimation->state() == QAbstractAnimation::Running ? m_chipAnimation->endValue().toInt() : bar->value();
    return std::clamp(from + delta, bar->minimum(), bar->maximum());
}

// ---- actions ----------------------------------------------------------------------------------

void SellCataloguePanel::_showCategories()
{
    m_state.setState([this] {
        m_state._showPackages = false;
        m_state._showServicePackages = false;
        if (m_state._selectedCategoryIndex == -1)
            m_state._filteredProducts = ProductRows(posProducts.shared());
        else if (!m_state._selectedCategoryCode)
            m_state._filteredProducts.clear();
        else
            m_state._filteredProducts = productsOfCategory(*m_state._selectedCategoryCode);
    });
}

void SellCataloguePanel::_showPackagesMode()
{
    m_state.setState([this] {
        m_state._showPackages = true;
        m_state._showServicePackages = false;
        m_state._filteredProducts.clear();
        if (m_state._visiblePackages.empty() && !m_state._allPackages.empty())
            m_state._visiblePackages = m_state._allPackages;
    });
}

void SellCataloguePanel::_showServicesMode()
{
    m_state.setState([this] {
        m_state._showServicePackages = true;
        m_state._showPackages = false;
        m_state._filteredProducts.clear();
        if (m_state._visibleServicePackages.empty() && !m_state._allServicePackages.empty())
            m_state._visibleServicePackages = m_state._allServicePackages;
    });
}

void SellCataloguePanel::_selectAllProducts()
{
    m_state.setState([this] {
        m_state._showPackages = false;
        m_state._selectedCategoryIndex = -1;
        m_state._selectedCategoryCode.reset();
        m_state._currentPage = 0;
        m_state._filteredProducts = ProductRows(posProducts.shared());
    });
}

void SellCataloguePanel::_selectCategory(int index)
{
    if (index < 0 || index >= int(m_state._visibleCategories.size()))
        return;
    m_state.setState([this, index] {
        const ProductCategoryModel category = m_state._visibleCategories[size_t(index)];
        m_state._showPackages = false;
        m_state._showServicePackages = false;
        m_state._selectedCategoryIndex.reset();
        if (!category.childProductCategories.empty()) {
            QStringList codes;
            for (const ProductCategoryModel& shown : m_state._visibleCategories)
                codes << shown.categoryCode;
            m_state._categoryTrail.push_back(codes);
            m_state._filteredProducts.clear();
            m_state._visibleCategories = category.childProductCategories;
        } else {
            m_state._selectedCategoryIndex = index;
            m_state._selectedCategoryCode = category.categoryCode;
            m_state._currentPage = 0;
            m_state._filteredProducts = productsOfCategory(category.categoryCode);
        }
    });
}

void SellCataloguePanel::_goBack()
{
    if (m_state._categoryTrail.empty())
        return;
    m_state.setState([this] {
        const QStringList codes = m_state._categoryTrail.back();
        std::vector<ProductCategoryModel> level;
        for (const ProductCategoryModel& category : m_state._allCategories)
            if (codes.contains(category.categoryCode))
                level.push_back(category);
        m_state._visibleCategories = std::move(level);
        m_state._categoryTrail.pop_back();
        m_state._selectedCategoryIndex.reset();
        m_state._selectedCategoryCode.reset();
        m_state._currentPage = 0;
        m_state._filteredProducts.clear();
    });
}

void SellCataloguePanel::_goToPage(int page)
{
    m_state.setState([this, page] { m_state._currentPage = page; });
}

// ---- drawing ----------------------------------------------------------------------------------

void SellCataloguePanel::refresh()
{
    const bool searching = !m_state._searchController.trimmed().isEmpty();
    const bool productMode = !m_state._showPackages && !m_state._showServicePackages;
    m_pills->setVisible(!searching);
    m_chipBar->setVisible(!searching && productMode);
    m_chipBar->setFixedHeight(m_wide ? 55 : 38);
    refreshPills();
    if (!searching && productMode)
        refreshChips();
    if (productMode)
        refreshProducts();
    else {
        refreshPagination(0, false);
        refreshPackages(searching);
    }
}

void SellCataloguePanel::refreshPills()
{
    const bool products = !m_state._showPackages && !m_state._showServicePackages;
    m_categoriesPill->setText(tr2("Catégories", "Categories"));
    m_packagesPill->setText(QStringLiteral("Packages"));
    m_servicesPill->setText(QStringLiteral("Services"));
    m_categoriesPill->setChecked(products);
    m_packagesPill->setChecked(m_state._showPackages);
    m_servicesPill->setChecked(m_state._showServicePackages);
    m_servicesPill->setVisible(!m_state._allServicePackages.empty());
}

void SellCataloguePanel::refreshChips()
{
    const auto& level = m_state._visibleCategories;
    // The chips are made again for another count, selection, level or language.
    QString key = AppLocalizations::of().languageCode() + QLatin1Char('|') + QString::number(qulonglong(posProducts.size())) + QLatin1Char('|')
                  + (m_state._selectedCategoryIndex ? QString::number(*m_state._selectedCategoryIndex) : QStringLiteral("none"));
    for (const ProductCategoryModel& category : level)
        key += QLatin1Char('|') + category.categoryCode + category.name;
    m_back->setVisible(!m_state._categoryTrail.empty());
    if (key == m_chipKey)
        return;
    m_chipKey = key;
    clearLayout(m_chipLayout);
    const int height = m_wide ? 40 : 30;
    const auto chip = [&](const QString& objectName, const QString& text, bool selected) {
        auto* button = pill(objectName);
        button->setChecked(selected);
        button->setFixedHeight(height);
        button->setMaximumWidth(180);
        button->setText(QFontMetrics(button->font()).elidedText(text, Qt::ElideRight, 150));
        button->setToolTip(text);
        m_chipLayout->addWidget(button);
        return button;
    };
    QPushButton* all = chip(QStringLiteral("allProductsChip"),
                            tr2("Toutes (", "All (") + QString::number(qulonglong(posProducts.size())) + QStringLiteral(")"),
                            m_state._selectedCategoryIndex == -1);
    connect(all, &QPushButton::clicked, this, &SellCataloguePanel::_selectAllProducts);
    const int shown = std::min(int(level.size()), kMaxChips);
    for (int i = 0; i < shown; ++i) {
        QPushButton* button = chip(QStringLiteral("categoryChip_%1").arg(i), level[size_t(i)].name, m_state._selectedCategoryIndex == i);
        connect(button, &QPushButton::clicked, this, [this, i] { _selectCategory(i); });
    }
    if (int(level.size()) > kMaxChips) {
        QPushButton* more = chip(QStringLiteral("moreCategoriesChip"), QStringLiteral("Plus"), false);
        more->setCheckable(false);
        connect(more, &QPushButton::clicked, this, [this] {
            if (m_hooks._showAllCategoriesDialog)
                m_hooks._showAllCategoriesDialog();
        });
    }
    m_chipLayout->addStretch(1);
}

void SellCataloguePanel::setGridProducts(PosProductGridView* view, ProductRows products)
{
    // Rows of another read, even of the same products, carry that read's prices: the view takes
    // them (it keeps its place when the products are the same).
    if (!view->products().records().sameRowsAs(products))
        view->setProducts(std::move(products));
}

void SellCataloguePanel::refreshProducts()
{
    const bool searching = !m_state._searchController.trimmed().isEmpty();
    if (searching) {
        refreshPagination(0, false);
        if (m_state._productSearchResults.empty())
            return showPage(Page::empty, tr2("Aucun produit trouvé.", "No products found."));
        setGridProducts(m_extraLarge ? m_grid : m_strip, m_state._productSearchResults);
        return showPage(m_extraLarge ? Page::grid : Page::strip);
    }
    const auto& products = m_state._filteredProducts;
    const bool pages = m_extraLarge && products.size() > size_t(SellCataloguePaging::kPageSize);
    refreshPagination(products.size(), pages);
    if (products.empty()) {
        if (!m_state._selectedCategoryIndex)
            return showPage(Page::none);
        return showPage(Page::empty, tr2("Aucun Produit Sélectionné", "No product selected"));
    }
    if (m_extraLarge) {
        setGridProducts(m_grid, SellCataloguePaging::_paginatedProducts(products, m_state._currentPage));
        return showPage(Page::grid);
    }
    setGridProducts(m_strip, products);
    showPage(Page::strip);
}

void SellCataloguePanel::refreshPagination(size_t productCount, bool shown)
{
    using SellCataloguePaging::PageItem;
    const std::vector<PageItem> row = shown ? SellCataloguePaging::pageRow(productCount, m_state._currentPage) : std::vector<PageItem>{};
    m_pagination->setVisible(!row.empty());
    const QString key = SellCataloguePaging::describe(row);
    if (key == m_paginationKey)
        return;
    m_paginationKey = key;
    clearLayout(m_paginationLayout);
    m_paginationLayout->addStretch(1);
    for (const PageItem& item : row) {
        if (item.kind == PageItem::Kind::ellipsis) {
            m_paginationLayout->addWidget(styledLabel(QString(), 13, QFont::Normal, {}, QStringLiteral("…")));
            continue;
        }
        auto* button = new QPushButton;
        button->setFixedSize(34, 34);
        button->setCursor(Qt::PointingHandCursor);
        button->setEnabled(item.enabled);
        if (item.kind == PageItem::Kind::page) {
            button->setObjectName(QStringLiteral("pageButton_%1").arg(item.page));
            button->setText(QString::number(item.page + 1));
            // No padding: the theme's button padding would leave a 34-pixel box no room for its number.
            button->setStyleSheet(item.current ? QStringLiteral("QPushButton { background: #DC5D2A; color: white; border: none; border-radius: 8px; padding: 0; font-weight: bold; }")
                                               : QStringLiteral("QPushButton { border: 1px solid rgba(220, 93, 42, 120); border-radius: 8px; padding: 0; color: #DC5D2A; }"));
        } else {
            const bool previous = item.kind == PageItem::Kind::previous;
            button->setObjectName(previous ? QStringLiteral("previousPageButton") : QStringLiteral("nextPageButton"));
            button->setText(previous ? QStringLiteral("‹") : QStringLiteral("›"));
            button->setStyleSheet(QStringLiteral("QPushButton { border: none; padding: 0; font-size: 20px; color: #DC5D2A; }"
                                                 "QPushButton:disabled { color: rgba(128, 128, 128, 120); }"));
        }
        const int page = item.page;
        connect(button, &QPushButton::clicked, this, [this, page] { _goToPage(page); });
        m_paginationLayout->addWidget(button);
    }
    m_paginationLayout->addStretch(1);
}

void SellCataloguePanel::refreshPackages(bool searching)
{
    const bool services = m_state._showServicePackages;
    QString key = QString::number(int(services)) + QString::number(int(searching));
    const auto& packages = searching ? m_state._packageSearchResults : m_state._visiblePackages;
    const auto& servicePackages = searching ? m_state._servicePackageSearchResults : m_state._visibleServicePackages;
    if (services)
        for (const ServicePackageSummary& s : servicePackages)
            key += QLatin1Char('|') + s.id;
    else
        for (const PackageSummary& p : packages)
            key += QLatin1Char('|') + p.code;
    if ((services && servicePackages.empty()) || (!services && packages.empty())) {
        m_packageKey.clear();
        return showPage(Page::empty, services ? tr2("Aucun package de service disponible", "No service package available")
                                                 : tr2("Aucun package disponible", "No package available"));
    }
    showPage(Page::packages);
    if (key == m_packageKey)
        return;
    m_packageKey = key;
    auto* row = static_cast<QHBoxLayout*>(m_packageRow->layout());
    clearLayout(row);
    QPointer<SellProductsScreenState> state = &m_state;
    QPointer<PosCartManager> manager = m_cartManager;
    QPointer<QWidget> panel = this;
    if (services) {
        for (const ServicePackageSummary& summary : servicePackages)
            row->addWidget(new PosServicePackageMiniTile(
                summary, [state, manager, panel](const ServicePackageSummary& s, const ServicePackageDetails& d) {
                    if (state && manager)
                        SellPackageAdds::_addServicePackageToCart(*state, *manager, s, d, panel);
                }, kPackageTileWidth, m_state.clock()));
    } else {
        for (const PackageSummary& summary : packages)
            row->addWidget(new PosPackageMiniTile(
                summary,
                [panel](const PackageProductView& line) {
                    if (panel)
                        snackBar(panel, line.name);
                },
                [state, manager](const PackageSummary& s, const PackageDetails& d) {
                    if (state && manager)
                        SellPackageAdds::_addPackageToCart(*state, *manager, s, d);
                },
                kPackageTileWidth, m_state.clock()));
    }
    row->addStretch(1);
}

void SellCataloguePanel::showPage(Page page, const QString& emptyText)
{
    if (page == Page::empty)
        m_empty->setText(emptyText);
    m_pages->setCurrentIndex(int(page));
}
