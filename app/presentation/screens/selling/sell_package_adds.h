#pragma once

#include "app/data/models/pos/package_models.h"
#include "app/data/models/pos/service_package_models.h"

class PosCartManager;
class QWidget;
class SellProductsScreenState;

// Putting a package or a service package into the active cart as one line.
namespace SellPackageAdds {

// One line priced at the plain sum of the contents' selling prices (quantities not applied), or
// the line's quantity + 1; the details are kept under the package code for the sale.
void _addPackageToCart(SellProductsScreenState& state, PosCartManager& cartManager, const PackageSummary& summary,
                       const PackageDetails& details);
// The same at the service package's total price, only for a chosen customer; otherwise the
// message "Sélectionnez un client avant de vendre un package de service." and nothing else.
void _addServicePackageToCart(SellProductsScreenState& state, PosCartManager& cartManager, const ServicePackageSummary& summary,
                              const ServicePackageDetails& details, QWidget* context);

} // namespace SellPackageAdds
