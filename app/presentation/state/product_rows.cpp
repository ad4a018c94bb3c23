/*
 * Views a product list, whole or as chosen row indexes into it, so filtering and slicing copy no
 * product.
 */
#include "app/presentation/state/product_rows.h"

#include <algorithm>

ProductRows::ProductRows(std::vector<ProductModel> products)
    : ProductRows(makeProductList(std::move(products)))
{
}

ProductRows::ProductRows(Source source)
    : m_source(std::move(source)), m_all(m_source != nullptr)
{
}

ProductRows::ProductRows(Source source, std::vector<int> rows)
    : m_source(std::move(source)), m_rows(std::move(rows))
{
}

ProductRows ProductRows::matching(Source source, const std::function<bool(const ProductModel&)>& keep)
{
    std::vector<int> rows;
    if (source)
        for (size_t i = 0; i < source->size(); ++i)
            if (keep((*source)[i]))
                rows.push_back(int(i));
    return ProductRows(std::move(source), std::move(rows));
}

// Rows stay indexes into the source, not into this view: with m_rows {2, 5, 9}, slice(1, 10) holds
// {5, 9}.
ProductRows ProductRows::slice(size_t first, size_t last) const
{
    last = std::min(last, size());
    std::vector<int> rows;
    // The sizes are unsigned: a first beyond last would wrap to a huge reserve.
    rows.reserve(last > first ? last - first : 0);
    for (size_t i = first; i < last; ++i)
        rows.push_back(m_all ? int(i) : m_rows[i]);
    return ProductRows(m_source, std::move(rows));
}

void ProductRows::clear()
{
    m_source.reset();
    m_rows.clear();
    // Left true, this would claim rows of a list no longer held.
    m_all = false;
}
