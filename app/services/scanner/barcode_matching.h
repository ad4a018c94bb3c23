#pragma once

#include "app/data/models/pos/store_product_model.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// Finding the catalogue product of a scanned code. The whole catalogue is tried in passes, the
// first pass that finds a product wins, so that a code never lands on an earlier product that
// only shares its digits:
//   1. the trimmed, lower-cased code equals the product's reference (trimmed, lower-cased);
//   2. an all-digit code of 12 or 13 digits in its other EAN/UPC form ("0" + 12 digits, or 13
//      digits starting with "0" without it) equals the reference;
//   3. the code equals the reference once blanks, "-", ".", "/" are removed from both (letters
//      are kept).
// A product with an empty reference is never matched.
namespace BarcodeMatching {

struct Candidates {
    QString exact;       // the trimmed, lower-cased code; empty: nothing matches
    QStringList eanForms; // the other EAN-13 / UPC-A form of an all-digit code
    QString compact;     // exact without separators
};

enum class Pass { exact, ean, compact };

// The forms of a scanned code that references are compared with.
Candidates _barcodeCandidates(const QString& code);
// Whether the product's reference matches the code in that pass.
bool _matchesReference(const ProductModel& product, const Candidates& candidates, Pass pass);
// The first product found, pass by pass, in catalogue order.
std::optional<ProductModel> findProduct(const std::vector<ProductModel>& catalogue, const QString& code);

} // namespace BarcodeMatching
