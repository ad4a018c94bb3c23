#include "app/presentation/state/product_rows.h"

#include <numeric>

ProductRows::ProductRows(std::vector<ProductModel> products)
    : m_source(std::make_shared<const std::vector<ProductModel>>(std::move(products))), m_rows(m_source->size())
{
    std::iota(m_rows.begin(), m_rows.end(), 0);
}

ProductRows::ProductRows(std::shared_ptr<const std::vector<ProductModel>> source, std::vector<int> rows)
    : m_source(std::move(source)), m_rows(std::move(rows))
{
}

void ProductRows::clear()
{
    m_source.reset();
    m_rows.clear();
}
