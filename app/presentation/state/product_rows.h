#pragma once

#include "app/data/models/pos/store_product_model.h"

#include <memory>
#include <vector>

// Products shown by a grid: rows picked out of one shared, read-only list of products, so that
// a search over a large catalogue hands its hits to the view without copying a product.
class ProductRows {
public:
    ProductRows() = default;
    // All the products, in order.
    explicit ProductRows(std::vector<ProductModel> products);
    // The given rows (in that order) of the shared list.
    ProductRows(std::shared_ptr<const std::vector<ProductModel>> source, std::vector<int> rows);

    size_t size() const { return m_rows.size(); }
    bool empty() const { return m_rows.empty(); }
    const ProductModel& operator[](size_t i) const { return (*m_source)[size_t(m_rows[i])]; }
    void clear();

private:
    std::shared_ptr<const std::vector<ProductModel>> m_source;
    std::vector<int> m_rows;
};
