/*
 * Reads and writes a merchant's taxes and works out what they add to a cart. The isFixAmount flag
 * decides both how taxeValue is read and how amountFor uses it. The list helpers are separate
 * steps: appliedTaxes does the filtering, while totalFor and codesOf take every tax they are
 * given, so a caller passes them the filtered list.
 */
#include "app/data/models/pos/tax_model.h"

TaxModel TaxModel::fromMap(const rec::Json& m)
{
    TaxModel r;
    r.code = rec::text(rec::at(m, "code"));
    r.label = rec::text(rec::at(m, "label"));
    // Has to be set before taxeValue is read, since it selects the reader for that value.
    r.isFixAmount = rec::boolean(rec::at(m, "isFixAmount"));
    // A fixed tax is an amount of money; a rate is a percentage, which may hold a fraction.
    const rec::Value value = rec::at(m, "taxeValue");
    r.taxeValue = r.isFixAmount ? rec::unsignedAmount(value) : rec::unsignedQuantity(value);
    r.isGlobalTax = rec::boolean(rec::at(m, "isGlobalTax"));
    r.isApply = rec::boolean(rec::at(m, "isApply"));
    return r;
}

rec::Json TaxModel::toMap() const
{
    rec::Json m = rec::Json::object();
    m["code"] = rec::json(code);
    m["label"] = rec::json(label);
    m["isFixAmount"] = rec::json(isFixAmount);
    m["taxeValue"] = rec::json(taxeValue);
    m["isGlobalTax"] = rec::json(isGlobalTax);
    m["isApply"] = rec::json(isApply);
    return m;
}

QString TaxModel::toJson() const
{
    return rec::dump(toMap());
}

size_t TaxModel::hashCode() const
{
    return rec::hashAll(code, label, isFixAmount, taxeValue, isGlobalTax, isApply);
}

QString TaxModel::toString() const
{
    return rec::TextForm("TaxModel")
        .field("code", code)
        .field("label", label)
        .field("isFixAmount", isFixAmount)
        .field("taxeValue", taxeValue)
        .field("isGlobalTax", isGlobalTax)
        .field("isApply", isApply)
        .str();
}

// For a cart of 2000, a value of 5 adds 5 when fixed and 2000 * 5 / 100 = 100 as a percentage. A
// fixed tax ignores the cart total, so it counts even when that is 0. The result is not rounded.
double TaxModel::amountFor(double cartTotal) const
{
    const double value = taxeValue.toDouble();
    return isFixAmount ? value : cartTotal * value / 100;
}

std::vector<TaxModel> TaxModel::appliedTaxes(const std::vector<TaxModel>& merchantTaxes)
{
    std::vector<TaxModel> applied;
    for (const TaxModel& tax : merchantTaxes)
        if (tax.isApply)
            applied.push_back(tax);
    return applied;
}

// Each tax is worked out on the same cartTotal, so percentages do not compound: 10 and 5 percent
// of 1000 give 100 + 50 = 150. An empty list gives 0.
double TaxModel::totalFor(const std::vector<TaxModel>& taxes, double cartTotal)
{
    double total = 0;
    for (const TaxModel& tax : taxes)
        total += tax.amountFor(cartTotal);
    return total;
}

QStringList TaxModel::codesOf(const std::vector<TaxModel>& taxes)
{
    QStringList codes;
    for (const TaxModel& tax : taxes)
        codes << tax.code;
    return codes;
}
