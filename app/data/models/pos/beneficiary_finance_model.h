#pragma once

#include "app/data/models/record.h"

#include <QString>

#include <optional>

// One finance operation of the merchant, an income or an expense, as the finance history lists
// it and as the backend answers when a cash movement is added to the open cash-register session.
class BeneficiaryFinanceModel {
public:
    QString beneficiaryFinanceId;
    QString date; // ISO-8601 text, parsed by the finance history for display
    rec::Number amount;
    QString type; // "recette" in any letter case marks an income
    std::optional<QString> category;
    std::optional<QString> description;
    std::optional<QString> reference;
    // read under "storagelocationid", else "storageLocationId"; always written under "storagelocationid"
    std::optional<QString> storageLocationId;
    std::optional<QString> storageLocationName;

    static BeneficiaryFinanceModel fromMap(const rec::Json& map);
    RECORD_READER(BeneficiaryFinanceModel::fromMap(json))
    rec::Json toMap() const;
    QString toJson() const;

    // An income; anything else is an expense.
    bool isIncome() const;

    bool operator==(const BeneficiaryFinanceModel& other) const = default;
    size_t hashCode() const;
    QString toString() const;
};

// The income and expense totals of a period and their balance.
class BeneficiaryFinanceSummary {
public:
    rec::Number totalRecettes; // total income
    rec::Number totalDepenses; // total expenses
    rec::Number balance;

    static BeneficiaryFinanceSummary fromMap(const rec::Json& map);
    RECORD_READER(BeneficiaryFinanceSummary::fromMap(json))
    rec::Json toMap() const;
    QString toJson() const;
};
