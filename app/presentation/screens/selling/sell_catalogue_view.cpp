/*
 * Holds the state behind the selling screen's catalogue: which chips, packages and products are on
 * show and what a search found. The setters take in the loaded lists and the seller's actions pick
 * from them. Product rows are built from what PosCatalogue holds at that moment, so
 * followCatalogue() has to run after the catalogue changes. Going down the category tree pushes
 * codes on a trail that goBack() pops. Nothing here signals a change; redrawing is left to the
 * caller.
 */
#include "app/presentation/screens/selling/sell_catalogue_view.h"

#include "app/presentation/state/pos_catalogue.h"
#include "app/utils/globals.h"

#include <algorithm>
#include <utility>

namespace {

// Sorted by name without regard to case; equal names keep their order.
template <typename T>
void sortByLowerName(std::vector<T>& items)
{
    // Sorts lower-cased names paired with their old positions, not the items themselves: "tea",
    // "Coffee" gives (tea, 0), (coffee, 1), sorted to positions 1, 0. QString compares by
    // character code, not by locale, so "é" comes after "z".
    std::vector<std::pair<QString, size_t>> keys;
    keys.reserve(items.size());
    for (size_t i = 0; i < items.size(); ++i)
        keys.emplace_back(items[i].name.toLower(), i);
    std::stable_sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<T> sorted;
    sorted.reserve(items.size());
    for (const auto& key : keys)
        sorted.push_back(std::move(items[key.second]));
    items = std::move(sorted);
}

// The subtree below a category, depth-first, in the backend's order.
void appendSubtree(std::vector<ProductCategoryModel>& into, const std::vector<ProductCategoryModel>& children)
{
    // A child goes in before its own children: B (holding C) and D are appended as B, C, D. `into`
    // must not be the vector that holds `children`, since push_back may move its elements while
    // they are read.
    for (const ProductCategoryModel& child : children) {
        into.push_back(child);
        appendSubtree(into, child.childProductCategories);
    }
}

std::vector<ProductCategoryModel> topLevel(const std::vector<ProductCategoryModel>& categories)
{
    std::vector<ProductCategoryModel> level;
    for (const ProductCategoryModel& category : categories)
        if (!category.parentName || category.parentName->isEmpty())
            level.push_back(category);
    return level;
}

ProductRows productsOfCategory(const QString& code)
{
    return ProductRows::matching(PosCatalogue::instance().products().shared(),
                                 [&code](const ProductModel& product) { return product.productCategoryCode == code; });
}

// Codes are enough for goBack() to find the level again in m_allCategories, so it shows the
// categories as last loaded, not as they were on the way down.
QStringList codesOf(const std::vector<ProductCategoryModel>& categories)
{
    QStringList codes;
    for (const ProductCategoryModel& category : categories)
        codes << category.categoryCode;
    return codes;
}

} // namespace

void SellCatalogueView::setCategories(std::vector<ProductCategoryModel> categories)
{
    // Sorted before the rest, since the chips and the flattened list take over this order. The
    // children inside a category are not sorted.
    sortByLowerName(categories);
    m_visibleCategories = topLevel(categories);
    m_allCategories.clear();
    for (const ProductCategoryModel& category : categories) {
        m_allCategories.push_back(category);
        appendSubtree(m_allCategories, category.childProductCategories);
    }
    m_categories = std::move(categories);
}

void SellCatalogueView::setPackages(std::vector<PackageSummary> packages)
{
    m_allPackages = packages;
    m_visiblePackages = std::move(packages);
}

void SellCatalogueView::setServicePackages(std::vector<ServicePackageSummary> servicePackages)
{
    m_allServicePackages = servicePackages;
    if (m_showServicePackages)
        m_visibleServicePackages = std::move(servicePackages);
}

void SellCatalogueView::followCatalogue()
{
    showSelectedCategory();
}

void SellCatalogueView::showSelectedCategory()
{
    // The code decides before the index. With neither set, as after goBack(), the rows are empty;
    // an empty optional never equals allProducts.
    if (m_selectedCategoryCode)
        m_filteredProducts = productsOfCategory(*m_selectedCategoryCode);
    else if (m_selectedCategoryIndex == allProducts)
        m_filteredProducts = ProductRows(PosCatalogue::instance().products().shared());
    else
        m_filteredProducts = ProductRows();
}

void SellCatalogueView::showProducts()
{
    m_showPackages = false;
    m_showServicePackages = false;
    showSelectedCategory();
}

void SellCatalogueView::showPackages()
{
    m_showPackages = true;
    m_showServicePackages = false;
    // The index and code of the chosen chip stay, which lets showProducts() bring its rows back.
    m_filteredProducts = ProductRows();
    if (m_visiblePackages.empty() && !m_allPackages.empty())
        m_visiblePackages = m_allPackages;
}

void SellCatalogueView::showServicePackages()
{
    m_showServicePackages = true;
    m_showPackages = false;
    m_filteredProducts = ProductRows();
    if (m_visibleServicePackages.empty() && !m_allServicePackages.empty())
        m_visibleServicePackages = m_allServicePackages;
}

void SellCatalogueView::selectAllProducts()
{
    m_showPackages = false;
    m_showServicePackages = false;
    m_selectedCategoryIndex = allProducts;
    // Has to go along with the index change: showSelectedCategory() looks at the code first and
    // would return to the old category.
    m_selectedCategoryCode.reset();
    m_currentPage = 0;
    m_filteredProducts = ProductRows(PosCatalogue::instance().products().shared());
}

void SellCatalogueView::selectCategory(int index)
{
    if (index < 0 || index >= int(m_visibleCategories.size()))
        return;
    // A copy, because m_visibleCategories is overwritten below with this category's own children.
    const ProductCategoryModel category = m_visibleCategories[size_t(index)];
    m_showPackages = false;
    m_showServicePackages = false;
    m_selectedCategoryIndex.reset();
    if (!category.childProductCategories.empty()) {
        // Taken before the level changes, so that goBack() can return to the chips now shown.
        m_categoryTrail.push_back(codesOf(m_visibleCategories));
        m_filteredProducts = ProductRows();
        m_visibleCategories = category.childProductCategories;
        return;
    }
    m_selectedCategoryIndex = index;
    m_selectedCategoryCode = category.categoryCode;
    m_currentPage = 0;
    m_filteredProducts = productsOfCategory(category.categoryCode);
}

void SellCatalogueView::selectFromList(const ProductCategoryModel& category, int index, const std::vector<ProductCategoryModel>& list)
{
    m_showPackages = false;
    m_showServicePackages = false;
    m_filteredProducts = ProductRows();
    m_currentPage = 0;
    if (!category.childProductCategories.empty()) {
        // Replaces the whole trail with the dialog's list, so one goBack() leads from the children
        // to that list and a second does nothing.
        m_categoryTrail = {codesOf(list)};
        m_visibleCategories = category.childProductCategories;
        m_selectedCategoryIndex.reset();
        m_selectedCategoryCode.reset();
        return;
    }
    // The index counts within `list`, so that list must become the chip row for the right chip to
    // be marked.
    m_visibleCategories = list;
    m_categoryTrail.clear();
    m_selectedCategoryIndex = index;
    m_selectedCategoryCode = category.categoryCode;
    m_filteredProducts = productsOfCategory(category.categoryCode);
}

void SellCatalogueView::goBack()
{
    if (m_categoryTrail.empty())
        return;
    const QStringList codes = m_categoryTrail.back();
    std::vector<ProductCategoryModel> level;
    // The level comes back in the order of the flattened tree, and a code no longer loaded drops
    // out. With two levels on the trail, the deeper one is shown and the other stays for the next
    // call.
    for (const ProductCategoryModel& category : m_allCategories)
        if (codes.contains(category.categoryCode))
            level.push_back(category);
    m_visibleCategories = std::move(level);
    m_categoryTrail.pop_back();
    m_selectedCategoryIndex.reset();
    m_selectedCategoryCode.reset();
    m_currentPage = 0;
    m_filteredProducts = ProductRows();
}

void SellCatalogueView::goToPage(int page)
{
    m_currentPage = page;
}

void SellCatalogueView::setSearchText(QString text)
{
    m_searchText = std::move(text);
}

void SellCatalogueView::search(const std::function<ProductRows(const QString& query)>& findProducts)
{
    // Old results go first, so a search with blank text, or after a change of mode, leaves none of
    // them behind.
    clearSearchResults();
    if (!searching())
        return;
    const QString query = m_searchText.toLower().trimmed();
    if (m_showServicePackages) {
        for (const ServicePackageSummary& p : m_allServicePackages)
            if (p.label.toLower().contains(query) || p.reference.toLower().contains(query))
                m_servicePackageSearchResults.push_back(p);
    } else if (m_showPackages) {
        for (const PackageSummary& p : m_allPackages)
            if (p.label.toLower().contains(query) || p.code.toLower().contains(query))
                m_packageSearchResults.push_back(p);
    } else {
        // The only mode that calls findProducts; packages and service packages are filtered from
        // the lists held here.
        m_productSearchResults = findProducts(query);
    }
}

void SellCatalogueView::clearSearchResults()
{
    m_productSearchResults = ProductRows();
    m_packageSearchResults.clear();
    m_servicePackageSearchResults.clear();
}

// Leaves the mode, the chip row and the trail as they are; resetForRefresh() also puts those back.
void SellCatalogueView::resetAfterSale()
{
    m_searchText.clear();
    clearSearchResults();
    m_selectedCategoryIndex = allProducts;
    m_selectedCategoryCode.reset();
    m_filteredProducts = ProductRows(PosCatalogue::instance().products().shared());
}

void SellCatalogueView::resetForRefresh()
{
    m_selectedCategoryIndex = allProducts;
    m_selectedCategoryCode.reset();
    m_categoryTrail.clear();
    m_searchText.clear();
    clearSearchResults();
    m_showPackages = false;
    m_showServicePackages = false;
    m_visibleCategories = topLevel(m_categories);
    m_currentPage = 0;
    // Runs last because it reads the index and code reset above.
    showSelectedCategory();
}
