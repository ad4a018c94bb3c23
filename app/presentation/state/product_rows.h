#pragma once

#include "app/data/models/pos/store_product_model.h"
#include "app/data/models/pos/shared_products.h"

#include <functional>
#include <iterator>
#include <memory>
#include <vector>

// Products shown by a grid: rows picked out of one shared, read-only list of products, so that
// a search over a large catalogue, a category or the whole catalogue hands its rows to the view
// without copying a product. Taking every row of a list is O(1).
class ProductRows {
public:
    using Source = ProductList;

    ProductRows() = default;
    // All the products, in order.
    explicit ProductRows(std::vector<ProductModel> products);
    // Every row of the shared list, in order.
    explicit ProductRows(Source source);
    // The given rows (in that order) of the shared list.
    ProductRows(Source source, std::vector<int> rows);
    // The rows of the shared list whose product passes keep, in order.
    static ProductRows matching(Source source, const std::function<bool(const ProductModel&)>& keep);

    const Source& shared() const { return m_source; }
    size_t size() const { return m_all ? m_source->size() : m_rows.size(); }
    bool empty() const { return size() == 0; }
    const ProductModel& operator[](size_t i) const { return (*m_source)[m_all ? i : size_t(m_rows[i])]; }
    // True when both are the same rows of the same list (O(1) for whole lists).
    bool sameRowsAs(const ProductRows& other) const
    {
        return m_source == other.m_source && m_all == other.m_all && m_rows == other.m_rows;
    }
    // The rows [first, last) of these rows, sharing the same list.
    ProductRows slice(size_t first, size_t last) const;
    void clear();

    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = ProductModel;
        using difference_type = std::ptrdiff_t;
        using pointer = const ProductModel*;
        using reference = const ProductModel&;
        const_iterator(const ProductRows* rows, size_t at) : m_rows(rows), m_at(at) {}
        reference operator*() const { return (*m_rows)[m_at]; }
        pointer operator->() const { return &(*m_rows)[m_at]; }
        const_iterator& operator++()
        {
            ++m_at;
            return *this;
        }
        const_iterator operator++(int)
        {
            const_iterator was = *this;
            ++m_at;
            return was;
        }
        bool operator==(const const_iterator& other) const { return m_at == other.m_at; }

    private:
        const ProductRows* m_rows;
        size_t m_at;
    };
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, size()}; }

private:
    Source m_source;
    std::vector<int> m_rows; // unused when m_all
    bool m_all = false;
};
