#pragma once

#include "app/data/models/pos/sale_history_model.h"
#include "app/data/models/pos/sold_product_model.h"

#include <QString>

#include <optional>
#include <vector>

// The amounts of the sale details screen, pure functions of the sale, its lines at their
// effective unit price (SaleDetailsStartup::_effectiveProducts) and the tax found by reference.
// The payment, reprint and sharing of a sale read the same values.
namespace SaleDetailsAmounts {

struct Inputs {
    const SaleHistoryModel& sale;
    const std::vector<SoldProductModel>& effectiveLines;
    std::optional<double> hydratedTax;
};

// Sum of quantity x selling price over the effective lines.
double subTotal(const std::vector<SoldProductModel>& effectiveLines);
// The tax: the one found by reference when the lines explain what was paid (fully paid, or a
// promoted line), else that tax when positive, else what the stored total adds to the lines,
// else what the payment adds to them (up to 30 %, nothing left to pay), else 0.
double _resolvedTaxAmount(const Inputs& in);
// Lines plus tax, the stored total standing in when the lines give nothing.
double _resolvedTotalAmount(const Inputs& in);
// 0 for a fully paid sale, else what the resolved total leaves after the paid amount (never
// below 0).
double _resolvedRemainingAmount(const Inputs& in);
// An amount as the screen shows it: raised to the next whole franc, in the one money form
// (1234.01 -> "1 235 F CFA").
QString _money(double amount);

} // namespace SaleDetailsAmounts
