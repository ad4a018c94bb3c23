/*
 * Raises amounts to whole francs by way of integer hundredths, and checks that amounts and
 * quantities are within range.
 */
#include "app/utils/amount_rounding.h"

#include <algorithm>
#include <cmath>

qint64 wholeFrancsUp(double amount)
{
    if (!std::isfinite(amount))
        return 0;
    const double bounded = std::clamp(amount, -kLargestAmount, kLargestAmount);
    // Hundredths fit a 64-bit integer with room to spare at this bound.
    const qint64 hundredths = std::llround(bounded * 100);
    const qint64 whole = hundredths / 100;
    // 123.004 is 12300 hundredths and stays 123; 123.01 is 12301 and gives 124. Division truncates
    // towards zero, so -1.5 gives -1.
    return hundredths % 100 > 0 ? whole + 1 : whole;
}

double roundedUpAmount(double amount)
{
    return double(wholeFrancsUp(amount));
}

bool isSaneAmount(double amount)
{
    return isSaneQuantity(amount) && (amount == 0 || amount >= kSmallestAmount);
}

bool isSaneQuantity(double quantity)
{
    return std::isfinite(quantity) && quantity >= 0 && quantity <= kLargestAmount;
}
