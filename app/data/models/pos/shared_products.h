#pragma once

#include "app/data/models/pos/store_product_model.h"
#include "app/utils/shared_list.h"

#include <initializer_list>
#include <memory>
#include <vector>

// A read-only list of products shared by its readers (makeSharedList): a large one is freed on the
// work pool once its last reader lets it go. What it freed is left to the allocator: the
// catalogue comes back at each sign-in.
using ProductList = std::shared_ptr<const std::vector<ProductModel>>;
inline ProductList makeProductList(std::vector<ProductModel> products)
{
    return makeSharedList(std::move(products), FreedList::keep);
}

// A list of products read by many and replaced as a whole: an assignment puts a new list in
// place, and whoever took the list before (shared()) keeps the one it took, so a view can show
// rows of it without copying a product. Putting a ready list in place is O(1).
class SharedProducts {
public:
    using List = ProductList;

    SharedProducts() : m_products(emptyList()) {}

    SharedProducts& operator=(List products)
    {
        m_products = products ? std::move(products) : emptyList();
        return *this;
    }
    SharedProducts& operator=(std::vector<ProductModel> products)
    {
        return *this = makeProductList(std::move(products));
    }
    SharedProducts& operator=(std::initializer_list<ProductModel> products) { return *this = std::vector<ProductModel>(products); }
    void clear() { *this = emptyList(); }

    const std::vector<ProductModel>& items() const { return *m_products; }
    operator const std::vector<ProductModel>&() const { return *m_products; }
    List shared() const { return m_products; }

    size_t size() const { return m_products->size(); }
    bool empty() const { return m_products->empty(); }
    const ProductModel& operator[](size_t i) const { return (*m_products)[i]; }
    std::vector<ProductModel>::const_iterator begin() const { return m_products->begin(); }
    std::vector<ProductModel>::const_iterator end() const { return m_products->end(); }

private:
    static List emptyList() { return std::make_shared<const std::vector<ProductModel>>(); }

    List m_products;
};

