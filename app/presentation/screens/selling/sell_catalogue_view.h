#pragma once

#include "app/data/models/pos/package_models.h"
#include "app/data/models/pos/product_category_model.h"
#include "app/data/models/pos/service_package_models.h"
#include "app/presentation/state/product_rows.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

// What the selling screen's catalogue side shows: the mode (products by category, packages,
// service packages), the category chips and the way back up the tree, the page, the search and
// its results. Every change goes through the operations below; the products shown are rows of
// the application's catalogue (PosCatalogue), never copies.
class SellCatalogueView {
public:
    // The all-products chip's index.
    static constexpr int allProducts = -1;

    // ---- what is shown -----------------------------------------------------------------------
    const std::vector<ProductCategoryModel>& allCategories() const { return m_allCategories; } // the tree, flattened depth-first
    const std::vector<ProductCategoryModel>& categories() const { return m_categories; }        // as loaded, sorted by lower-cased name
    const std::vector<ProductCategoryModel>& visibleCategories() const { return m_visibleCategories; } // the level in the chip row
    // Per level above the shown one, its categories' codes.
    const std::vector<QStringList>& categoryTrail() const { return m_categoryTrail; }
    // allProducts, an index in visibleCategories(), or none (no chip).
    const std::optional<int>& selectedCategoryIndex() const { return m_selectedCategoryIndex; }
    const std::optional<QString>& selectedCategoryCode() const { return m_selectedCategoryCode; }
    int currentPage() const { return m_currentPage; } // 20 products a page
    const ProductRows& filteredProducts() const { return m_filteredProducts; } // the chip's products

    bool showsPackages() const { return m_showPackages; }
    bool showsServicePackages() const { return m_showServicePackages; }
    const std::vector<PackageSummary>& allPackages() const { return m_allPackages; }
    const std::vector<PackageSummary>& visiblePackages() const { return m_visiblePackages; }
    const std::vector<ServicePackageSummary>& allServicePackages() const { return m_allServicePackages; }
    const std::vector<ServicePackageSummary>& visibleServicePackages() const { return m_visibleServicePackages; }

    const QString& searchText() const { return m_searchText; }
    bool searching() const { return !m_searchText.trimmed().isEmpty(); }
    const ProductRows& productSearchResults() const { return m_productSearchResults; }
    const std::vector<PackageSummary>& packageSearchResults() const { return m_packageSearchResults; }
    const std::vector<ServicePackageSummary>& servicePackageSearchResults() const { return m_servicePackageSearchResults; }

    // ---- what the backend gave ---------------------------------------------------------------
    // Sorted by lower-cased name; the top level (no parent name) shown; the selection kept.
    void setCategories(std::vector<ProductCategoryModel> categories);
    void setPackages(std::vector<PackageSummary> packages);
    // Shown at once only while the service packages are.
    void setServicePackages(std::vector<ServicePackageSummary> servicePackages);
    // The selected chip's products again, from the catalogue as it now is.
    void followCatalogue();

    // ---- what the seller does ----------------------------------------------------------------
    void showProducts();        // the products pill: the chip selection as it was
    void showPackages();        // the packages pill
    void showServicePackages(); // the service-packages pill
    void selectAllProducts();   // the all-products chip
    // A chip of the level shown: a category with children opens its level, else its products.
    void selectCategory(int index);
    // A category chosen in the dialog of every category (`list`, its index there).
    void selectFromList(const ProductCategoryModel& category, int index, const std::vector<ProductCategoryModel>& list);
    void goBack(); // up one level of the trail
    void goToPage(int page);
    // The search field's text; the results follow search().
    void setSearchText(QString text);
    // The results for the search text in the mode shown: products through findProducts (the
    // lower-cased, trimmed query), packages and service packages by label or code. An empty text
    // clears them.
    void search(const std::function<ProductRows(const QString& query)>& findProducts);
    // After a sale: no search, the all-products chip.
    void resetAfterSale();
    // The refresh button: the products mode, the top level, the all-products chip, no search.
    void resetForRefresh();

private:
    void clearSearchResults();
    void showSelectedCategory();

    std::vector<ProductCategoryModel> m_allCategories;
    std::vector<ProductCategoryModel> m_categories;
    std::vector<ProductCategoryModel> m_visibleCategories;
    std::vector<QStringList> m_categoryTrail;
    std::optional<int> m_selectedCategoryIndex = allProducts;
    std::optional<QString> m_selectedCategoryCode;
    int m_currentPage = 0;
    ProductRows m_filteredProducts;
    bool m_showPackages = false;
    bool m_showServicePackages = false;
    std::vector<PackageSummary> m_allPackages;
    std::vector<PackageSummary> m_visiblePackages;
    std::vector<ServicePackageSummary> m_allServicePackages;
    std::vector<ServicePackageSummary> m_visibleServicePackages;
    QString m_searchText;
    ProductRows m_productSearchResults;
    std::vector<PackageSummary> m_packageSearchResults;
    std::vector<ServicePackageSummary> m_servicePackageSearchResults;
};
