#pragma once

#include "app/data/models/pos/store_product_model.h"

#include <qcoro/qcorotask.h>

#include <optional>
#include <vector>

class QWidget;

// The price dialog of a package line: "Modifier le montant", one field prefilled with the exact
// price (1250.5 reads "1250.5", a whole price has no decimals), "Annuler" and "Valider". Valider
// gives the trimmed text read with "," as "." when it is a finite number of 0 or more; otherwise
// the dialog stays open with "Donnée invalide" under its field. None when it is left otherwise.
QCoro::Task<std::optional<double>> showPackagePriceDialog(QWidget* context, double price);

// The sheet that adds a product to a package: a search field over the candidates (in the order
// given), each with its name, reference and selling price in " XOF". The search text is trimmed
// and lower-cased and matched against name and reference. Gives the product tapped, none when the
// sheet is closed.
QCoro::Task<std::optional<ProductModel>> showPackageProductPicker(QWidget* context, std::vector<ProductModel> candidates);
