/*
 * Draws the catalogue side of the selling screen from the state's SellCatalogueView and keeps no
 * selection of its own. The pill, category and page actions change that view inside setState, and
 * refresh() reads it back: pills first, then chips, then either products with their page row or
 * package tiles. build() creates the fixed widgets once, while chips, page buttons and package
 * tiles are rebuilt only when a text key describing them changes. setLayoutFlags() only stores the
 * size flags, so refresh() has to follow it. The hooks object is held by reference and must
 * outlive the panel.
 */
#include "app/presentation/screens/selling/sell_catalogue_panel.h"

#include "app/config/app_localizations.h"
#include "app/config/app_texts.h"
#include "app/presentation/components/painted_icons.h"
#include "app/presentation/components/pos_package_mini_tile.h"
#include "app/presentation/components/snack_bar.h"
#include "app/presentation/components/styled_label.h"
#include "app/presentation/screens/selling/sell_catalogue_paging.h"
#include "app/presentation/screens/selling/sell_package_adds.h"
#include "app/presentation/screens/selling/sell_products_screen_state.h"
#include "app/presentation/state/pos_catalogue.h"
#include "app/utils/globals.h"

#include <QApplication>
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

// The :checked rule is what marks the active pill or chip. chipFont() and chipWidth() repeat this
// font size, weight and padding, so a change here has to be made there too, or labels are measured
// wrongly.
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
    // Has to follow setWidget(), which turns the content's background fill on.
    content->setAutoFillBackground(false);
    return scroll;
}

void clearLayout(QHBoxLayout* layout)
{
    // takeAt() hands the item over, so it is deleted here. Stretches have no widget to remove.
    while (QLayoutItem* item = layout->takeAt(0)) {
        // deleteLater() rather than delete: a redraw can start from the clicked signal of one of
        // these very buttons, which must live until that signal has returned.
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
    // Points at the hooks object itself, not at the panel or a copy: a copy made now would miss
    // hooks set later.
    const SellScreenHooks* hooks = &m_hooks;
    PosSellProductSteps::Actions actions;
    actions.onAddWithContainer = [hooks](const ProductModel& product) {
        if (hooks->_addCatalogProductWithContainer)
            hooks->_addCatalogProductWithContainer(product);
    };
    // The lambda is no coroutine: it only passes on the task it gets, so its captures need not
    // live until that task ends.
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
    // Overrides the helper's policy: the bar stays hidden but keeps its range and value, which the
    // wheel animation drives.
    m_chipScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Wheel and resize events of a scroll area arrive at its viewport, so the filter sits there
    // and not on the scroll area.
    m_chipScroll->viewport()->installEventFilter(this);
    m_chipAnimation = new QPropertyAnimation(m_chipScroll->horizontalScrollBar(), "value", this);
    m_chipAnimation->setDuration(kChipScrollMs);
    m_chipAnimation->setEasingCurve(QEasingCurve::OutCubic);
    m_state.bindChipRow(m_chipScroll);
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
    // Constructing the layout with the widget installs it there. refreshPackages() casts it back
    // to QHBoxLayout, so the type has to stay.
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
    // The order of these five addWidget() calls must match the Page enum, since showPage() uses
    // the enum value as the index: the empty label, added fourth, is Page::empty = 3.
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

// A resize recounts the chips and still goes on to the viewport; a wheel step goes no further.
// While the chip bar is hidden a resize is ignored, as refresh() counts the chips again when it
// shows the bar.
bool SellCataloguePanel::eventFilter(QObject* watched, QEvent* event)
{
    // Another width holds another number of chips.
    if (watched == m_chipScroll->viewport() && event->type() == QEvent::Resize && m_chipBar->isVisible())
        refreshChips();
    if (watched == m_chipScroll->viewport() && event->type() == QEvent::Wheel) {
        const auto* wheel = static_cast<QWheelEvent*>(event);
        const int delta = wheel->angleDelta().y() != 0 ? wheel->angleDelta().y() : wheel->angleDelta().x();
        m_chipAnimation->stop();
        // The animation object is reused, so a start value left from the last run would make the
        // row jump back first.
        m_chipAnimation->setStartValue(m_chipScroll->horizontalScrollBar()->value());
        m_chipAnimation->setEndValue(wheelTarget(delta));
        m_chipAnimation->start();
        // Without this the scroll area would handle the same wheel event a second time.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// Adds the step to the end value of a running animation, or else to the bar's present value, and
// keeps the sum in the bar's range. With a range of 0 to 200 and the bar at rest at 150, a delta
// of 120 gives 200 and not 270.
int SellCataloguePanel::wheelTarget(int delta) const
{
    const QScrollBar* bar = m_chipScroll->horizontalScrollBar();
    const int from = m_chipAnimation->state() == QAbstractAnimation::Running ? m_chipAnimation->endValue().toInt() : bar->value();
    return std::clamp(from + delta, bar->minimum(), bar->maximum());
}

// ---- actions ----------------------------------------------------------------------------------

void SellCataloguePanel::_showCategories()
{
    // refreshPills() sets the checked pill from the view afterwards, which also undoes the toggle
    // a checkable button makes by itself when clicked.
    m_state.setState([this] { m_state.catalogueView().showProducts(); });
}

void SellCataloguePanel::_showPackagesMode()
{
    m_state.setState([this] { m_state.catalogueView().showPackages(); });
}

void SellCataloguePanel::_showServicesMode()
{
    m_state.setState([this] { m_state.catalogueView().showServicePackages(); });
}

void SellCataloguePanel::_selectAllProducts()
{
    m_state.setState([this] { m_state.catalogueView().selectAllProducts(); });
}

void SellCataloguePanel::_selectCategory(int index)
{
    m_state.setState([this, index] { m_state.catalogueView().selectCategory(index); });
}

void SellCataloguePanel::_goBack()
{
    m_state.setState([this] { m_state.catalogueView().goBack(); });
}

void SellCataloguePanel::_goToPage(int page)
{
    m_state.setState([this, page] { m_state.catalogueView().goToPage(page); });
}

// ---- drawing ----------------------------------------------------------------------------------

void SellCataloguePanel::refresh()
{
    const SellCatalogueView& view = m_state.catalogueView();
    // Searching hides the mode controls but does not change the mode: the results shown are those
    // of the mode that was active.
    const bool searching = view.searching();
    const bool productMode = !view.showsPackages() && !view.showsServicePackages();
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
    const SellCatalogueView& view = m_state.catalogueView();
    const bool products = !view.showsPackages() && !view.showsServicePackages();
    m_categoriesPill->setText(Texts::categories());
    m_packagesPill->setText(Texts::packages());
    m_servicesPill->setText(Texts::services());
    m_categoriesPill->setChecked(products);
    m_packagesPill->setChecked(view.showsPackages());
    m_servicesPill->setChecked(view.showsServicePackages());
    // The services pill appears only if there are service packages at all.
    m_servicesPill->setVisible(!view.allServicePackages().empty());
}

void SellCataloguePanel::refreshChips()
{
    const SellCatalogueView& view = m_state.catalogueView();
    const auto& level = view.visibleCategories();
    const QString allText = Texts::all2() + QString::number(qulonglong(PosCatalogue::instance().products().size())) + QStringLiteral(")");
    const QString moreText = QStringLiteral("Plus");
    // As many category chips as the row holds whole (at most kMaxChips), after "Toutes" and before
    // "Plus" when some are left out: a chip is never cut by the row's edges.
    const int room = m_chipScroll->viewport()->width();
    const int gap = m_chipLayout->spacing();
    int used = chipWidth(allText);
    int shown = 0;
    for (int i = 0; i < std::min(int(level.size()), kMaxChips); ++i) {
        // Room for "Plus" is reserved as long as a category would remain after this one. With 400
        // pixels, a gap of 8, the first chip at 100, categories at 90 and "Plus" at 60, the second
        // of five categories needs 364 and fits, while the third needs 462 and stops the loop. If
        // there were only three, the third would need 394 and fit.
        const bool moreAfter = i + 1 < int(level.size());
        const int next = used + gap + chipWidth(level[size_t(i)].name) + (moreAfter ? gap + chipWidth(moreText) : 0);
        // A row with no width yet gives nothing to measure against, so the loop goes on to
        // kMaxChips; a later Resize event brings the real count.
        if (next > room && room > 0)
            break;
        used += gap + chipWidth(level[size_t(i)].name);
        ++shown;
    }
    if (room <= 0)
        shown = std::min(int(level.size()), kMaxChips);
    // The chips are made again for another count, selection, level, language or room.
    QString key = AppLocalizations::of().languageCode() + QLatin1Char('|') + QString::number(qulonglong(PosCatalogue::instance().products().size())) + QLatin1Char('|')
                  + (view.selectedCategoryIndex() ? QString::number(*view.selectedCategoryIndex()) : QStringLiteral("none"))
                  + QLatin1Char('|') + QString::number(shown);
    // Code and name of each category go in, so a renamed category or another level of the same
    // size also rebuilds the chips.
    for (const ProductCategoryModel& category : level)
        key += QLatin1Char('|') + category.categoryCode + category.name;
    // Set before the early return, because the category trail is not part of the key. Showing or
    // hiding the button changes the row's width, and the resize that follows counts the chips
    // again.
    m_back->setVisible(!view.categoryTrail().empty());
    if (key == m_chipKey)
        return;
    m_chipKey = key;
    clearLayout(m_chipLayout);
    const int height = m_wide ? 40 : 30;
    const auto chip = [&](const QString& objectName, const QString& text, bool selected) {
        auto* button = pill(objectName);
        button->setChecked(selected);
        button->setFixedHeight(height);
        button->setText(chipLabel(text));
        button->setToolTip(text);
        button->setFixedWidth(chipWidth(text));
        m_chipLayout->addWidget(button);
        return button;
    };
    // -1 stands for all products. With no selection the optional is empty, which equals no number,
    // so no chip is checked.
    QPushButton* all = chip(QStringLiteral("allProductsChip"), allText, view.selectedCategoryIndex() == -1);
    connect(all, &QPushButton::clicked, this, &SellCataloguePanel::_selectAllProducts);
    for (int i = 0; i < shown; ++i) {
        QPushButton* button = chip(QStringLiteral("categoryChip_%1").arg(i), level[size_t(i)].name, view.selectedCategoryIndex() == i);
        connect(button, &QPushButton::clicked, this, [this, i] { _selectCategory(i); });
    }
    if (int(level.size()) > shown) {
        QPushButton* more = chip(QStringLiteral("moreCategoriesChip"), moreText, false);
        more->setCheckable(false);
        connect(more, &QPushButton::clicked, this, [this] {
            if (m_hooks._showAllCategoriesDialog)
                m_hooks._showAllCategoriesDialog();
        });
    }
    m_chipLayout->addStretch(1);
}

QString SellCataloguePanel::chipLabel(const QString& text)
{
    // Cut in the font and within the padding the chip's style draws it with (13 px, semi-bold, 16 px
    // each side and its border): a long name ends with an ellipsis.
    return QFontMetrics(chipFont()).elidedText(text, Qt::ElideRight, kChipMaximumWidth - 2 * 16 - 6);
}

// Measures the label after cutting, so the width stays within kChipMaximumWidth. A label 60 pixels
// wide gives 60 + 32 + 6 = 98.
int SellCataloguePanel::chipWidth(const QString& text)
{
    return QFontMetrics(chipFont()).horizontalAdvance(chipLabel(text)) + 2 * 16 + 6;
}

QFont SellCataloguePanel::chipFont()
{
    QFont font = QApplication::font();
    font.setPixelSize(13);
    font.setWeight(QFont::DemiBold);
    return font;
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
    const SellCatalogueView& view = m_state.catalogueView();
    const bool searching = view.searching();
    // Search results are not cut into pages: the grid or strip gets them all, and the page row is
    // hidden.
    if (searching) {
        refreshPagination(0, false);
        if (view.productSearchResults().empty())
            return showPage(Page::empty, Texts::noProductsFound());
        setGridProducts(m_extraLarge ? m_grid : m_strip, view.productSearchResults());
        return showPage(m_extraLarge ? Page::grid : Page::strip);
    }
    const auto& products = view.filteredProducts();
    const bool pages = m_extraLarge && products.size() > size_t(SellCataloguePaging::kPageSize);
    refreshPagination(products.size(), pages);
    if (products.empty()) {
        // With no category chosen the page stays blank; a selection without products gets a text.
        if (!view.selectedCategoryIndex())
            return showPage(Page::none);
        return showPage(Page::empty, Texts::noProductSelected());
    }
    if (m_extraLarge) {
        // The page number is brought into range inside: after a reload from 45 to 30 products, a
        // current page of 2 becomes page 1 and shows products 20 to 29.
        setGridProducts(m_grid, SellCataloguePaging::_paginatedProducts(products, view.currentPage()));
        return showPage(Page::grid);
    }
    setGridProducts(m_strip, products);
    showPage(Page::strip);
}

void SellCataloguePanel::refreshPagination(size_t productCount, bool shown)
{
    const SellCatalogueView& view = m_state.catalogueView();
    using SellCataloguePaging::PageItem;
    // An unwanted row is treated as an empty one, so the code below hides the widget and drops its
    // buttons without a case of its own.
    const std::vector<PageItem> row = shown ? SellCataloguePaging::pageRow(productCount, view.currentPage()) : std::vector<PageItem>{};
    m_pagination->setVisible(!row.empty());
    // The row's text serves as its key, as it holds all that the buttons show. 50 products on the
    // first page give "(<) [1] 2 3 >"; 55 give the same text and keep the buttons, while going to
    // the next page gives "< 1 [2] 3 >".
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
        // Off for the current page and for an arrow at its end, so the arrow's target of -1 or one
        // past the last page never reaches _goToPage().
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
        // Copied, because the row is gone by the time the button is clicked. For an arrow it is
        // already the neighbouring page.
        const int page = item.page;
        connect(button, &QPushButton::clicked, this, [this, page] { _goToPage(page); });
        m_paginationLayout->addWidget(button);
    }
    m_paginationLayout->addStretch(1);
}

void SellCataloguePanel::refreshPackages(bool searching)
{
    const SellCatalogueView& view = m_state.catalogueView();
    const bool services = view.showsServicePackages();
    // Mode, search flag, then the ids in order: service packages a and b outside a search give
    // "10|a|b".
    QString key = QString::number(int(services)) + QString::number(int(searching));
    const auto& packages = searching ? view.packageSearchResults() : view.visiblePackages();
    const auto& servicePackages = searching ? view.servicePackageSearchResults() : view.visibleServicePackages();
    if (services)
        for (const ServicePackageSummary& s : servicePackages)
            key += QLatin1Char('|') + s.id;
    else
        for (const PackageSummary& p : packages)
            key += QLatin1Char('|') + p.code;
    if ((services && servicePackages.empty()) || (!services && packages.empty())) {
        // The key built above is never empty, so a cleared one matches nothing and the next list
        // with entries gets new tiles.
        m_packageKey.clear();
        return showPage(Page::empty, services ? Texts::noServicePackageAvailable()
                                                 : Texts::noPackageAvailable());
    }
    // Comes before the key check: on return from product mode the tiles may be the same, yet the
    // stack still has to switch to them.
    showPage(Page::packages);
    if (key == m_packageKey)
        return;
    m_packageKey = key;
    auto* row = static_cast<QHBoxLayout*>(m_packageRow->layout());
    clearLayout(row);
    // The tiles' callbacks hold QPointers, which turn null when the object goes, so a callback
    // that runs late finds the state or cart manager missing and adds nothing.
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
    // The text is left alone for the other pages, as only Page::empty shows the label.
    if (page == Page::empty)
        m_empty->setText(emptyText);
    m_pages->setCurrentIndex(int(page));
}
