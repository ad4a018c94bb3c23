#pragma once

#include "app/data/models/pos/store_product_model.h"
#include "app/presentation/state/product_rows.h"

#include <QString>

#include <memory>
#include <vector>

// The selling screen's product search: the products whose name or reference, in lower case,
// holds the query (already lower-cased and trimmed), in catalogue order. The lower-cased texts
// are made once per catalogue (a catalogue is a shared list, replaced as a whole by a reload);
// a query that extends the previous one searches only its hits. The hits are rows of the shared
// list, so a search hands them on without copying a product.
class CatalogueSearch {
public:
    using Catalogue = std::shared_ptr<const std::vector<ProductModel>>;

    ProductRows search(const Catalogue& products, const QString& query);

private:
    void index(const Catalogue& products);

    Catalogue m_catalogue;
    std::vector<QString> m_names;
    std::vector<QString> m_references;
    QString m_lastQuery;
    std::vector<int> m_lastHits;
};
