/*
 * Moves cart lines to new catalogue prices by recognising how each line was priced. Both functions
 * index the needed products by id, then compare a line's pair of prices with the pairs the till
 * could have given it. The first needs the old catalogue too and changes lines that match it; the
 * second has just the current catalogue and changes lines that do not match it. Both work on a
 * copy of the lines and return nothing when no line moved.
 */
#include "app/presentation/screens/selling/cart_catalogue_prices.h"

#include "app/presentation/state/pos_cart_notifier.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <array>

namespace {

// A line's two prices, compared together and exactly: a promotion that is absent differs from one
// of 0.
struct LinePrices {
    double amount = 0;
    std::optional<double> promo;

    bool operator==(const LinePrices& other) const = default;
};

// The prices a line of the product is added at, in each form the till adds it.
std::array<LinePrices, 2> addedForms(const ProductModel& product)
{
    const double selling = product.sellingPrice.toDouble();
    const double discount = product.discountPrice.toDouble();
    const std::optional<double> promo = discount > 0 ? std::optional<double>(discount) : std::nullopt;
    // The order matters, as callers match and pick forms by index. Selling at 1000 with a discount
    // of 800 gives {1000, 800} then {800, 800}; without a discount both forms are {1000, none}.
    return {LinePrices{selling, promo}, LinePrices{promo.value_or(selling), promo}};
}

// The products of list whose id is one of ids, by id (the first of an id).
QHash<QString, const ProductModel*> productsOf(const std::vector<ProductModel>& list, const QSet<QString>& ids)
{
    // The pointers lead into list itself, so the result must not outlive it or survive a change to
    // it.
    QHash<QString, const ProductModel*> found;
    for (const ProductModel& product : list)
        if (ids.contains(product.productId) && !found.contains(product.productId))
            found.insert(product.productId, &product);
    return found;
}

} // namespace

std::optional<std::vector<SaleProduct>> linesAtCataloguePrices(const std::vector<SaleProduct>& lines,
                                                               const std::vector<ProductModel>& before,
                                                               const std::vector<ProductModel>& now)
{
    if (lines.empty() || before.empty())
        return std::nullopt;
    // Package lines add no id here, which keeps the index to the products the cart can follow.
    QSet<QString> ids;
    for (const SaleProduct& line : lines)
        if (line.isFromPos)
            ids.insert(line.productId);
    const QHash<QString, const ProductModel*> was = productsOf(before, ids);
    const QHash<QString, const ProductModel*> is = productsOf(now, ids);
    std::vector<SaleProduct> followed = lines;
    bool changed = false;
    for (SaleProduct& line : followed) {
        // An id missing from the index gives a null pointer, tested below before any use.
        const ProductModel* old = was.value(line.productId);
        const ProductModel* fresh = is.value(line.productId);
        // A product the catalogue no longer sells at a real price leaves its line as it was.
        if (!line.isFromPos || !old || !fresh || !PosCartNotifier::isSellable(*fresh))
            continue;
        const std::array<LinePrices, 2> oldForms = addedForms(*old);
        const std::array<LinePrices, 2> newForms = addedForms(*fresh);
        const LinePrices held{line.productAmount, line.promoPrice};
        // The matching form's index picks the new pair. A line held at {800, 800} matches form 1,
        // so when the product moves to 1200 with a discount of 900 it becomes {900, 900}, not
        // {1200, 900}.
        for (size_t form = 0; form < oldForms.size(); ++form) {
            if (held != oldForms[form])
                continue;
            SaleProduct next = line;
            next.productAmount = newForms[form].amount;
            next.promoPrice = newForms[form].promo;
            // The deposit moves just when the line still holds the old catalogue's one and the new
            // catalogue gives one; a different deposit stays as it is.
            if (line.withConsigne && old->containerConsigneAmount && line.unitDeposit
                && *line.unitDeposit == old->containerConsigneAmount->toDouble() && fresh->containerConsigneAmount)
                next.unitDeposit = fresh->containerConsigneAmount->toDouble();
            // A line that would come out equal does not count as a change, and one that fails the
            // sanity check keeps its old prices.
            if (!(next == line) && PosCartNotifier::isSaneLine(next)) {
                line = std::move(next);
                changed = true;
            }
            // Without a discount both forms are equal, so the first match settles the line.
            break;
        }
    }
    if (!changed)
        return std::nullopt;
    return followed;
}

std::optional<TodaysPrices> linesAtTodaysPrices(const std::vector<SaleProduct>& lines, const std::vector<ProductModel>& catalogue)
{
    QSet<QString> ids;
    for (const SaleProduct& line : lines)
        if (line.isFromPos)
            ids.insert(line.productId);
    if (ids.isEmpty())
        return std::nullopt;
    const QHash<QString, const ProductModel*> today = productsOf(catalogue, ids);
    TodaysPrices result;
    result.lines = lines;
    for (SaleProduct& line : result.lines) {
        const ProductModel* product = today.value(line.productId);
        if (!line.isFromPos || !product || !PosCartNotifier::isSellable(*product))
            continue;
        const std::array<LinePrices, 2> forms = addedForms(*product);
        const LinePrices held{line.productAmount, line.promoPrice};
        // Either form counts as up to date, and such a line is skipped before its deposit is
        // looked at.
        if (std::find(forms.begin(), forms.end(), held) != forms.end())
            continue;
        SaleProduct next = line;
        // With no earlier catalogue to tell which form the line had, the grid's is used: a line
        // saved at {800, 800} becomes {1200, 900} when those are today's prices.
        next.productAmount = forms[0].amount;
        next.promoPrice = forms[0].promo;
        if (line.withConsigne && product->containerConsigneAmount)
            next.unitDeposit = product->containerConsigneAmount->toDouble();
        if (!PosCartNotifier::isSaneLine(next))
            continue;
        // Must come before the move below, while line still holds its old name and unit price.
        result.changes.push_back({line.name, PosCartNotifier::unitPrice(line), PosCartNotifier::unitPrice(next)});
        line = std::move(next);
    }
    if (result.changes.empty())
        return std::nullopt;
    return result;
}
