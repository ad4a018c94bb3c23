#pragma once

#include "app/data/models/record.h"

#include <QString>
#include <QStringList>

#include <vector>

// One of the merchant's taxes: a fixed amount or a percentage of the cart total.
class TaxModel {
public:
    QString code; // sent in a sale's "TaxeCodes"
    QString label;
    bool isFixAmount = false; // true: taxeValue is an amount; false: a percentage
    rec::Number taxeValue;
    bool isGlobalTax = false;
    bool isApply = false; // only applied taxes count at the point of sale

    static TaxModel fromMap(const rec::Json& map);
    RECORD_READER(TaxModel::fromMap(json))
    rec::Json toMap() const;
    QString toJson() const;

    bool operator==(const TaxModel& other) const = default;
    size_t hashCode() const;
    QString toString() const;

    // What this tax adds to a cart of the given total.
    double amountFor(double cartTotal) const;

    // The merchant's tax list at the point of sale: the applied taxes, in the backend's order.
    static std::vector<TaxModel> appliedTaxes(const std::vector<TaxModel>& merchantTaxes);
    // The cart's tax amount over a tax list.
    static double totalFor(const std::vector<TaxModel>& taxes, double cartTotal);
    // The codes a sale sends under "TaxeCodes", in order.
    static QStringList codesOf(const std::vector<TaxModel>& taxes);
};
