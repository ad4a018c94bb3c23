/*
 * Finds products by text while the user types, keeping lower-cased names and references beside the
 * catalogue. search() rebuilds them through index() when isIndexed() reports another catalogue,
 * then filters by position and copies out the matching products.
 */
#include "app/presentation/screens/home_tabs/pos/catalogue_search.h"

void CatalogueSearch::index(const std::vector<ProductModel>& products)
{
    m_textData.clear();
    m_textData.reserve(products.size() * 2);
    m_names.clear();
    m_references.clear();
    m_names.reserve(products.size());
    m_references.reserve(products.size());
    for (const ProductModel& product : products) {
        // Product i has its name at 2 * i and its reference at 2 * i + 1, the layout isIndexed()
        // compares.
        m_textData.push_back(product.name.constData());
        m_textData.push_back(product.reference.constData());
        m_names.push_back(product.name.toLower());
        m_references.push_back(product.reference.toLower());
    }
    // The old hits are positions in the previous catalogue and must not outlive it.
    m_lastQuery.clear();
    m_lastHits.clear();
}

bool CatalogueSearch::isIndexed(const std::vector<ProductModel>& products) const
{
    if (m_textData.size() != products.size() * 2)
        return false;
    for (size_t i = 0; i < products.size(); ++i)
        if (m_textData[2 * i] != products[i].name.constData() || m_textData[2 * i + 1] != products[i].reference.constData())
            return false;
    return true;
}

std::vector<ProductModel> CatalogueSearch::search(const std::vector<ProductModel>& products, const QString& query)
{
    if (!isIndexed(products))
        index(products);
    std::vector<int> hits;
    const auto test = [&](int i) {
        if (m_names[size_t(i)].contains(query) || m_references[size_t(i)].contains(query))
            hits.push_back(i);
    };
    // A text holding "cola" also holds "col", so after "col" the earlier hits are enough for
    // "cola". Going back to "co" scans the whole catalogue again.
    if (!m_lastQuery.isEmpty() && query.contains(m_lastQuery)) {
        for (int i : m_lastHits)
            test(i);
    } else {
        for (int i = 0; i < int(products.size()); ++i)
            test(i);
    }
    m_lastQuery = query;
    m_lastHits = hits;
    std::vector<ProductModel> found;
    found.reserve(hits.size());
    for (int i : hits)
        found.push_back(products[size_t(i)]);
    return found;
}
