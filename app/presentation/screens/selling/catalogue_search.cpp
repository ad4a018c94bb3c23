/*
 * Matches the query as a plain substring of lower-cased names and references, rebuilding those
 * texts through index() when search() is handed another list.
 */
#include "app/presentation/screens/selling/catalogue_search.h"

void CatalogueSearch::index(const Catalogue& products)
{
    m_catalogue = products;
    m_names.clear();
    m_references.clear();
    m_names.reserve(products->size());
    m_references.reserve(products->size());
    for (const ProductModel& product : *products) {
        m_names.push_back(product.name.toLower());
        m_references.push_back(product.reference.toLower());
    }
    // The old hits are row numbers of the previous list, so they must not narrow a search of the
    // new one.
    m_lastQuery.clear();
    m_lastHits.clear();
}

ProductRows CatalogueSearch::search(const Catalogue& products, const QString& query)
{
    if (products != m_catalogue)
        index(products);
    std::vector<int> hits;
    const auto test = [&](int i) {
        if (m_names[size_t(i)].contains(query) || m_references[size_t(i)].contains(query))
            hits.push_back(i);
    };
    // Going from "ca" to "caf" can only lose hits, so the old ones suffice; going back to "c"
    // scans the whole list.
    if (!m_lastQuery.isEmpty() && query.contains(m_lastQuery)) {
        for (int i : m_lastHits)
            test(i);
    } else {
        for (int i = 0; i < int(products->size()); ++i)
            test(i);
    }
    m_lastQuery = query;
    m_lastHits = hits;
    return ProductRows(m_catalogue, std::move(hits));
}
