#pragma once

#include "app/data/models/pos/store_product_model.h"

#include <QString>

#include <vector>

// The selling screen's product search: the products whose name or reference, in lower case,
// holds the query (already lower-cased and trimmed), in catalogue order. The lower-cased texts
// are made once per catalogue (a catalogue is known again by its texts' shared storage, so a
// reload into the same memory is still seen); a query that extends the previous one searches
// only its hits.
class CatalogueSearch {
public:
    std::vector<ProductModel> search(const std::vector<ProductModel>& products, const QString& query);

private:
    void index(const std::vector<ProductModel>& products);
    bool isIndexed(const std::vector<ProductModel>& products) const;

    std::vector<const void*> m_textData; // name and reference storage of each product
    std::vector<QString> m_names;
    std::vector<QString> m_references;
    QString m_lastQuery;
    std::vector<int> m_lastHits;
};
