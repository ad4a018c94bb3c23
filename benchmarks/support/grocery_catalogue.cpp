/*
 * Builds products from their index alone, so equal counts give equal catalogues.
 */
#include "benchmarks/support/grocery_catalogue.h"

namespace bench {

std::vector<ProductModel> groceryCatalogue(int count)
{
    const char* words[] = {"Riz", "Huile", "Sucre", "Lait", "Farine", "Savon", "Thé", "Café", "Jus", "Eau"};
    // A negative count gives an empty list.
    std::vector<ProductModel> products(size_t(std::max(0, count)));
    for (int i = 0; i < count; ++i) {
        ProductModel& p = products[size_t(i)];
        p.productId = QStringLiteral("P-%1").arg(i);
        p.reference = QStringLiteral("611%1").arg(1000000 + i);
        // Index 7 gives "Café huilé n°7", reference 6111000007 and price 257.
        p.name = QString::fromUtf8(words[i % 10]) + (i % 7 == 0 ? QStringLiteral(" huilé") : QString()) + QStringLiteral(" n°%1").arg(i);
        p.sellingPrice = rec::Number(qint64(250 + i % 400));
    }
    return products;
}

} // namespace bench
