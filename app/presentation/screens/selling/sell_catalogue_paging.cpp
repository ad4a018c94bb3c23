/*
 * Works out which products a page shows and which buttons the page row holds. The slice and the
 * row both take their page from shownPage(), so the products and the highlighted button agree even
 * when the caller's page is out of range. pageRow() gives plain items, which describe() turns into
 * text. Pages are 0-based until that text is made.
 */
#include "app/presentation/screens/selling/sell_catalogue_paging.h"

#include <QStringList>

#include <algorithm>

namespace SellCataloguePaging {

int pageCount(size_t productCount)
{
    // Rounds up: 20 products give 39 / 20 = 1 page, 21 give 40 / 20 = 2, none give 0.
    return int((productCount + kPageSize - 1) / kPageSize);
}

int shownPage(int currentPage, size_t productCount)
{
    // With no products the last page would be -1, so the upper bound is raised to 0 to keep
    // std::clamp's range valid.
    return std::clamp(currentPage, 0, std::max(pageCount(productCount) - 1, 0));
}

std::vector<ProductModel> _paginatedProducts(const std::vector<ProductModel>& products, int currentPage)
{
    if (products.size() <= size_t(kPageSize))
        return products;
    const size_t start = size_t(shownPage(currentPage, products.size())) * kPageSize;
    const size_t end = std::min(start + kPageSize, products.size());
    return {products.begin() + qsizetype(start), products.begin() + qsizetype(end)};
}

ProductRows _paginatedProducts(const ProductRows& products, int currentPage)
{
    if (products.size() <= size_t(kPageSize))
        return products;
    const size_t start = size_t(shownPage(currentPage, products.size())) * kPageSize;
    return products.slice(start, start + kPageSize);
}

std::vector<PageItem> pageRow(size_t productCount, int currentPage)
{
    const int pages = pageCount(productCount);
    if (pages <= 1)
        return {};
    const int current = shownPage(currentPage, productCount);
    const int window = std::min(pages, kWindow);
    // Centres the window on the current page, then pushes it back inside the ends: with 40 pages,
    // page 18 gives 15 to 21 and page 39 gives 33 to 39.
    const int start = std::clamp(current - window / 2, 0, std::max(pages - window, 0));
    const int end = std::min(start + window, pages);
    const auto button = [current](int page) { return PageItem{PageItem::Kind::page, page, page != current, page == current}; };
    std::vector<PageItem> row;
    row.push_back({PageItem::Kind::previous, current - 1, current >= 1, false});
    if (start > 0) {
        row.push_back(button(0));
        if (start > 1)
            row.push_back({PageItem::Kind::ellipsis, -1, false, false});
    }
    for (int page = start; page < end; ++page)
        row.push_back(button(page));
    if (end < pages) {
        // No ellipsis when the window stops right before the last page, as no number is skipped.
        if (end < pages - 1)
            row.push_back({PageItem::Kind::ellipsis, -1, false, false});
        row.push_back(button(pages - 1));
    }
    row.push_back({PageItem::Kind::next, current + 1, current < pages - 1, false});
    return row;
}

QString describe(const std::vector<PageItem>& row)
{
    QStringList parts;
    for (const PageItem& item : row) {
        switch (item.kind) {
        case PageItem::Kind::previous:
            parts << (item.enabled ? QStringLiteral("<") : QStringLiteral("(<)"));
            break;
        case PageItem::Kind::next:
            parts << (item.enabled ? QStringLiteral(">") : QStringLiteral("(>)"));
            break;
        case PageItem::Kind::ellipsis:
            parts << QStringLiteral("…");
            break;
        case PageItem::Kind::page:
            parts << (item.current ? QStringLiteral("[%1]") : QStringLiteral("%1")).arg(item.page + 1);
            break;
        }
    }
    return parts.join(QLatin1Char(' '));
}

} // namespace SellCataloguePaging
