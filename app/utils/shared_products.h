#pragma once

#include "app/data/models/pos/store_product_model.h"

#include <initializer_list>
#include <memory>
#include <vector>

// A list of products read by many and replaced as a whole: an assignment puts a new list in
// place, and whoever took the list before (shared()) keeps the one it took, so a view can show
// rows of it without copying a product.
class SharedProducts {
public:
    SharedProducts() : m_products(std::make_shared<const std::vector<ProductModel>>()) {}

    SharedProducts& operator=(std::vector<ProductModel> products)
    {
        m_products = std::make_shared<const std::vector<ProductModel>>(std::move(products));
        return *this;
    }
    SharedProducts& operator=(std::initializer_list<ProductModel> products) { return *this = std::vector<ProductModel>(products); }
    void clear() { *this = std::vector<ProductModel>(); }

    const std::vector<ProductModel>& items() const { return *m_products; }
    operator const std::vector<ProductModel>&() const { return *m_products; }
    std::shared_ptr<const std::vector<ProductModel>> shared() const { return m_products; }

    size_t size() const { return m_products->size(); }
    bool empty() const { return m_products->empty(); }
    const ProductModel& operator[](size_t i) const { return (*m_products)[i]; }
    std::vector<ProductModel>::const_iterator begin() const { return m_products->begin(); }
    std::vector<ProductModel>::const_iterator end() const { return m_products->end(); }

private:
    std::shared_ptr<const std::vector<ProductModel>> m_products;
};
