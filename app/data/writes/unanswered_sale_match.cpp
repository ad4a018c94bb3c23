// Which sale of a report is a sale whose create request got no answer.
#include "app/data/writes/unanswered_sale_match.h"

#include "app/utils/globals.h"
#include "app/data/signed_in_session.h"

#include <cmath>

// Ids are trimmed, so "12 " and "12" are one product; lines of 1 and 2 of it give 3.
std::map<QString, double> soldQuantitiesOf(const std::vector<SaleProduct>& lines)
{
    std::map<QString, double> out;
    for (const SaleProduct& line : lines)
        out[line.productId.trimmed()] += line.quantity.toDouble();
    return out;
}

namespace {

// Summed decimals rarely match exactly: 0.1 + 0.2 is not quite 0.3 as a double, yet it must count
// as the same quantity.
constexpr double kSoldQuantityTolerance = 1e-6;

std::map<QString, double> soldQuantitiesOf(const std::vector<SoldProductModel>& lines)
{
    std::map<QString, double> out;
    for (const SoldProductModel& line : lines)
        out[line.productId.trimmed()] += line.quantity.toDouble();
    return out;
}

bool sameSoldQuantities(const std::map<QString, double>& a, const std::map<QString, double>& b)
{
    if (a.size() != b.size())
        return false;
    // Both maps are sorted by id and of equal size, so equal ones line up step by step and the
    // first differing id ends the comparison.
    for (auto left = a.begin(), right = b.begin(); left != a.end(); ++left, ++right) {
        if (left->first != right->first || std::abs(left->second - right->second) > kSoldQuantityTolerance)
            return false;
    }
    return true;
}

// The name only rules a sale out when both sides give one; letter case is ignored.
bool soldBySeller(const SaleHistoryModel& sale, const QStringList& sellerNames)
{
    const QString seller = sale.sellerName.value_or(QString()).trimmed();
    if (seller.isEmpty() || sellerNames.isEmpty())
        return true; // the report does not say
    return sellerNames.contains(seller, Qt::CaseInsensitive);
}

} // namespace

// Cheap checks on date and total come first, then the lines, then the seller. More than one sale
// may be returned, in the report's order, and choosing between them is left to the caller.
std::vector<SaleHistoryModel> salesMatchingAttempt(const std::vector<SaleHistoryModel>& report,
                                                   const UnansweredSaleAttempt& attempt)
{
    const std::map<QString, double> sent = soldQuantitiesOf(attempt.lines);
    // No moment known (a backend that tells no time): every sale of the report may be it.
    const std::optional<QDateTime> earliest =
        attempt.since.isValid() ? std::optional<QDateTime>(attempt.since.addSecs(-1)) : std::nullopt;
    std::vector<SaleHistoryModel> out;
    for (const SaleHistoryModel& sale : report) {
        const std::optional<QDateTime> date = rec::parseIsoDate(sale.date);
        // Once the moment is known, a sale whose date cannot be read is dropped too. With an
        // attempt at 10:00:05, a sale dated 10:00:04 still passes and one at 10:00:03 does not.
        // Totals may differ by up to 0.005.
        if ((earliest && (!date || *date < *earliest)) || std::abs(sale.totalAmount.toDouble() - attempt.total) > 0.005)
            continue;
        if (sale.salesProducts.empty() || !sameSoldQuantities(soldQuantitiesOf(sale.salesProducts), sent))
            continue;
        if (soldBySeller(sale, attempt.sellerNames))
            out.push_back(sale);
    }
    return out;
}

bool sameSoldLines(const std::vector<SaleProduct>& a, const std::vector<SaleProduct>& b)
{
    return sameSoldQuantities(soldQuantitiesOf(a), soldQuantitiesOf(b));
}

QStringList signedInSellerNames()
{
    QStringList names;
    // With nobody signed in the list is empty, and salesMatchingAttempt then does not compare
    // sellers.
    if (!signedInRecord())
        return names;
    const QString first = signedInRecord()->firstName.value_or(QString()).trimmed();
    const QString last = signedInRecord()->lastName.value_or(QString()).trimmed();
    const QString login = signedInRecord()->login.value_or(QString()).trimmed();
    // The outer trim leaves the first name alone when there is no last name, and the check below
    // then skips it as a duplicate.
    for (const QString& name : {first, login, (first + QLatin1Char(' ') + last).trimmed()}) {
        if (!name.isEmpty() && !names.contains(name))
            names << name;
    }
    return names;
}

