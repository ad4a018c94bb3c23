#pragma once

#include "app/data/models/pos/store_product_model.h"

#include <QStringList>

#include <qcoro/qcorotask.h>

#include <optional>
#include <vector>

class QWidget;

// The dialogs and the sheet of the service-package detail, each opened over context's
// navigator. A number dialog stays open, saying "Donnée invalide", until its text reads or it
// is cancelled; any way out other than "Valider" gives nothing.
namespace ServicePackageDialogs {

// "Nombre de consommations", holding current: a whole number above 0.
QCoro::Task<std::optional<qint64>> askConsumptions(QWidget* context, qint64 current);
// "Modifier le prix", holding the exact current price: a finite number, 0 or more, a comma
// read as the decimal point.
QCoro::Task<std::optional<double>> askPrice(QWidget* context, double current);
// "Supprimer ce package de service ? ...": true only for "Supprimer".
QCoro::Task<bool> confirmDeletion(QWidget* context);
// The sheet of services that can be added: the candidates whose product id is not taken and
// that match the search (lower-cased, trimmed) by name or reference, in catalogue order; the
// one tapped, nothing when the sheet is closed otherwise.
QCoro::Task<std::optional<ProductModel>> pickService(QWidget* context, std::vector<ProductModel> candidates, QStringList taken);

// The candidates that sheet lists for a search text.
std::vector<ProductModel> offeredServices(const std::vector<ProductModel>& candidates, const QStringList& taken,
                                          const QString& search);

} // namespace ServicePackageDialogs
