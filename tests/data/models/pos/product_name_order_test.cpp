#include "app/data/models/pos/product_name_order.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

ProductModel named(const QString& name, int id)
{
    ProductModel product;
    product.productId = QString::number(id);
    product.name = name;
    return product;
}

} // namespace

// The products come sorted by name whatever the case, equal names in their order list after list,
// each product whole and once: a short catalogue (moved on one thread) and a large one (moved in
// parts at once).
TEST(ProductNameOrder, SortsByNameWithoutCaseKeepingTheOrderOfEqualNames)
{
    const QString words[] = {QStringLiteral("riz"), QStringLiteral("Huile"), QStringLiteral("RIZ"), QStringLiteral("éponge"),
                             QStringLiteral("Sucre"), QStringLiteral("huile"), QString()};
    for (const int perList : {3, 9000}) {
        std::vector<std::vector<ProductModel>> lists(3);
        std::vector<ProductModel> expected;
        int id = 0;
        for (std::vector<ProductModel>& list : lists)
            for (int i = 0; i < perList; ++i) {
                list.push_back(named(words[(id * 7 + i) % 7] + QString::number(i % 5), id));
                expected.push_back(list.back());
                ++id;
            }
        std::stable_sort(expected.begin(), expected.end(),
                         [](const ProductModel& a, const ProductModel& b) { return a.name.toLower() < b.name.toLower(); });

        const std::vector<ProductModel> sorted = productsSortedByLowerName(std::move(lists));

        ASSERT_EQ(sorted.size(), expected.size()) << perList;
        for (size_t i = 0; i < sorted.size(); ++i) {
            ASSERT_EQ(sorted[i].productId, expected[i].productId) << perList << " products a list, position " << i;
            ASSERT_EQ(sorted[i].name, expected[i].name) << perList << " products a list, position " << i;
        }
    }
}
