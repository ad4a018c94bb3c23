#pragma once

#include "app/data/models/pos/store_product_model.h"
#include "app/presentation/state/product_rows.h"

#include <QString>

#include <optional>
#include <vector>

// The paging of the selling screen's product grid: 20 products a page, a row of at most 7 page
// buttons around the current page, the first and last pages always reachable.
namespace SellCataloguePaging {

constexpr int kPageSize = 20;
constexpr int kWindow = 7;

int pageCount(size_t productCount);
// The page shown: a page beyond the last (after a reload) shows the last one.
int shownPage(int currentPage, size_t productCount);
// The products of the shown page; the whole list up to 20 products.
std::vector<ProductModel> _paginatedProducts(const std::vector<ProductModel>& products, int currentPage);
ProductRows _paginatedProducts(const ProductRows& products, int currentPage);

// One item of the page row, in order: an arrow, a page button (0-based page) or an ellipsis.
struct PageItem {
    enum class Kind { previous, page, ellipsis, next } kind;
    int page = -1;      // the page a button or an arrow goes to
    bool enabled = true; // arrows at either end, the current page's button
    bool current = false;
    bool operator==(const PageItem&) const = default;
};
// The row of _buildPagination; empty with one page or none.
std::vector<PageItem> pageRow(size_t productCount, int currentPage);
// The row as text, for tests and screen readers: "‹ 1 … 17 18 [19] … 40 ›" style, 1-based.
QString describe(const std::vector<PageItem>& row);

} // namespace SellCataloguePaging
