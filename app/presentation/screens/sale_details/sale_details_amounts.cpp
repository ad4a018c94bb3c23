/*
 * Works out what a sale's tax, total and remainder are when its stored amounts, its lines and its
 * payment may disagree. The three build on each other: the remainder uses the total, the total
 * adds the tax to subTotal(), and the tax compares subTotal() with the stored amounts.
 */
#include "app/presentation/screens/sale_details/sale_details_amounts.h"

#include "app/presentation/screens/history/sale_amounts.h"
#include "app/utils/amount_rounding.h"
#include "app/utils/num_format.h"


#include <algorithm>
#include <cmath>

namespace SaleDetailsAmounts {

namespace {

bool hasPromotedLine(const std::vector<SoldProductModel>& lines)
{
    return std::any_of(lines.cbegin(), lines.cend(), [](const SoldProductModel& line) {
        return saleAsDouble(line.promoRate) > 0 || saleAsDouble(line.sellingprice) < saleAsDouble(line.productAmount);
    });
}

} // namespace

double subTotal(const std::vector<SoldProductModel>& effectiveLines)
{
    double total = 0.0;
    for (const SoldProductModel& line : effectiveLines)
        total += saleAsDouble(line.quantity) * saleAsDouble(line.sellingprice);
    return total;
}

double _resolvedTaxAmount(const Inputs& in)
{
    const double s = subTotal(in.effectiveLines);
    const double h = std::max(0.0, in.hydratedTax.value_or(0.0));
    const double p = saleAsDouble(in.sale.totalPaid);
    const double t = saleAsDouble(in.sale.totalAmount);
    const double r = saleAsDouble(in.sale.remainingAmount);
    // One franc of tolerance: lines of 1000 explain a payment of 1001, not one of 1002.
    const bool linesExplainPayment = s > 0 && p <= s + 1;
    if (in.sale.isFullyPaid && linesExplainPayment)
        return h;
    if (hasPromotedLine(in.effectiveLines) && linesExplainPayment)
        return h;
    if (h > 0)
        return h;
    if (t - s > 0)
        return t - s;
    // With lines and stored total at 1000, no tax found and nothing remaining, a payment of 1200
    // gives a tax of 200; 1400 passes the limit of 1300 and gives 0.
    if (r <= 0 && s <= p && p <= 1.3 * s)
        return p - s;
    return 0.0;
}

double _resolvedTotalAmount(const Inputs& in)
{
    const double x = subTotal(in.effectiveLines) + _resolvedTaxAmount(in);
    const double p = saleAsDouble(in.sale.totalPaid);
    const double t = saleAsDouble(in.sale.totalAmount);
    if (in.sale.isFullyPaid && p > 0)
        return x > 0 ? x : std::min(p, t);
    if (x <= 0)
        return t;
    if (!in.effectiveLines.empty())
        return x;
    return t > 0 ? t : x;
}

double _resolvedRemainingAmount(const Inputs& in)
{
    if (in.sale.isFullyPaid)
        return 0.0;
    return std::max(0.0, _resolvedTotalAmount(in) - saleAsDouble(in.sale.totalPaid));
}

QString _money(double amount)
{
    return NumFormat::money(amount, NumFormat::Rounding::up);
}

} // namespace SaleDetailsAmounts
