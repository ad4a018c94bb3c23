/*
 * Reads and writes the fields that the package line kinds share, and leaves the count to the
 * derived class, which reads it itself and passes it to writeWithCount as ready JSON with its key.
 */
#include "app/data/models/pos/package_line.h"

#include "app/data/models/pos/package_lines.h"

void PackageLine::readShared(const rec::Json& m)
{
    // Both spellings must stay readable: writeWithCount writes "productId", and cached packages
    // come back through here.
    productId = rec::text(rec::fallback(m, {"productid", "productId"}));
    reference = rec::normalizeText(rec::at(m, "reference"));
    name = rec::normalizeText(rec::at(m, "name"));
    sellingPrice = rec::asUnsignedAmount(rec::fallback(m, {"sellingprice", "sellingPrice"})).toDouble();
    imageUrl = rec::optText(rec::at(m, "imageUrl"));
    categoryCode = rec::optText(rec::at(m, "categoryCode"));
}

rec::Json PackageLine::writeWithCount(const char* countKey, const rec::Json& count) const
{
    rec::Json m = rec::Json::object();
    m["productId"] = rec::json(productId);
    m["reference"] = rec::json(reference);
    m["name"] = rec::json(name);
    m["sellingPrice"] = rec::json(sellingPrice);
    m[countKey] = count;
    package_lines::putIfPresent(m, "imageUrl", imageUrl);
    package_lines::putIfPresent(m, "categoryCode", categoryCode);
    return m;
}
