/*
 * Merges several product lists into one ordered by lower-case name. Small keys are filled in
 * parallel, one part per list, and sorted; each product then moves once, straight to its final
 * place.
 */
#include "app/utils/product_name_order.h"

#include "app/utils/parallel_parts.h"
#include "app/utils/pool_job.h"
#include "platform/large_pages.h"

#include <algorithm>
#include <cstdint>

namespace {

struct NameKey {
    QString lowerName;
    std::uint32_t list;
    std::uint32_t index;
};

} // namespace

std::vector<ProductModel> productsSortedByLowerName(std::vector<std::vector<ProductModel>> lists)
{
    // Running totals: lists of 3 and 2 products give 0, 3, 5. Each part so writes its own stretch
    // of keys without a lock, and the last entry is the total.
    std::vector<size_t> firstKeyOf(lists.size() + 1, 0);
    for (size_t list = 0; list < lists.size(); ++list)
        firstKeyOf[list + 1] = firstKeyOf[list] + lists[list].size();
    std::vector<NameKey> keys(firstKeyOf.back());
    runInParts(lists.size(), [&lists, &firstKeyOf, &keys](size_t list) {
        for (size_t i = 0; i < lists[list].size(); ++i)
            keys[firstKeyOf[list] + i] = {lists[list][i].name.toLower(), std::uint32_t(list), std::uint32_t(i)};
    });
    // Stable, so products with equal names keep the order of the lists, then their order within a
    // list.
    std::stable_sort(keys.begin(), keys.end(), [](const NameKey& a, const NameKey& b) { return a.lowerName < b.lowerName; });
    std::vector<ProductModel> sorted;
    sorted.reserve(keys.size());
    platform::preferLargePages(sorted.data(), sorted.capacity() * sizeof(ProductModel));
    for (const NameKey& key : keys)
        sorted.push_back(std::move(lists[key.list][key.index]));
    return sorted;
}

QFuture<ProductList> sortedByLowerNameInBackground(ProductList products)
{
    return inBackground([products] {
        std::vector<std::vector<ProductModel>> list;
        // Sorted from a copy, as the sort moves products out of the lists it is given.
        list.push_back(*products);
        return makeProductList(productsSortedByLowerName(std::move(list)));
    });
}
