#include "app/data/models/pos/product_name_order.h"

#include "app/utils/parallel_parts.h"
#include "app/utils/pool_job.h"
#include "platform/large_pages.h"

#include <algorithm>
#include <cstdint>

namespace {

// Fewer products than this are moved on the calling thread alone.
constexpr size_t kProductsPerMovingPart = 2048;

struct NameKey {
    QString lowerName;
    std::uint32_t list;
    std::uint32_t index;
};

} // namespace

std::vector<ProductModel> productsSortedByLowerName(std::vector<std::vector<ProductModel>> lists)
{
    std::vector<size_t> firstKeyOf(lists.size() + 1, 0);
    for (size_t list = 0; list < lists.size(); ++list)
        firstKeyOf[list + 1] = firstKeyOf[list] + lists[list].size();
    std::vector<NameKey> keys(firstKeyOf.back());
    runInParts(lists.size(), [&lists, &firstKeyOf, &keys](size_t list) {
        for (size_t i = 0; i < lists[list].size(); ++i)
            keys[firstKeyOf[list] + i] = {lists[list][i].name.toLower(), std::uint32_t(list), std::uint32_t(i)};
    });
    std::stable_sort(keys.begin(), keys.end(), [](const NameKey& a, const NameKey& b) { return a.lowerName < b.lowerName; });
    std::vector<ProductModel> sorted;
    sorted.reserve(keys.size());
    platform::preferLargePages(sorted.data(), sorted.capacity() * sizeof(ProductModel));
    sorted.resize(keys.size());
    // Each product is moved to its place in parts at once: read from wherever its list kept it,
    // one product after the other, this took half of the sort of a large catalogue (the grid
    // waits for it at sign-in). The keys' names go in the same parts.
    const size_t parts = partsForCount(keys.size(), kProductsPerMovingPart);
    runInParts(parts, [&lists, &keys, &sorted, parts](size_t part) {
        const size_t begin = keys.size() * part / parts;
        const size_t end = keys.size() * (part + 1) / parts;
        for (size_t i = begin; i < end; ++i) {
            sorted[i] = std::move(lists[keys[i].list][keys[i].index]);
            keys[i].lowerName = QString();
        }
    });
    return sorted;
}

QFuture<ProductList> sortedByLowerNameInBackground(ProductList products)
{
    return inBackground([products] {
        std::vector<std::vector<ProductModel>> list;
        list.push_back(*products);
        return makeProductList(productsSortedByLowerName(std::move(list)));
    });
}
