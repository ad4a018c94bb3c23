/*
 * Converts finance operations and their period totals between the backend's JSON and typed fields.
 * Each fromMap reads entry by entry into a fresh object, and each toMap writes the same fields
 * back, with toJson dumping that map. An operation also tells whether it is an income, and can be
 * hashed and shown as text.
 */
#include "app/data/models/pos/beneficiary_finance_model.h"

BeneficiaryFinanceModel BeneficiaryFinanceModel::fromMap(const rec::Json& m)
{
    BeneficiaryFinanceModel r;
    r.beneficiaryFinanceId = rec::text(rec::at(m, "beneficiaryFinanceId"));
    r.date = rec::text(rec::at(m, "date"));
    // The amount carries no sign of its own meaning: whether it adds or takes away is told by
    // type, through isIncome().
    r.amount = rec::unsignedAmount(rec::at(m, "amount"));
    r.type = rec::text(rec::at(m, "type"));
    r.category = rec::optText(rec::at(m, "category"));
    r.description = rec::optText(rec::at(m, "description"));
    r.reference = rec::optText(rec::at(m, "reference"));
    r.storageLocationId = rec::optText(rec::fallback(m, {"storagelocationid", "storageLocationId"}));
    r.storageLocationName = rec::optText(rec::at(m, "storageLocationName"));
    return r;
}

rec::Json BeneficiaryFinanceModel::toMap() const
{
    rec::Json m = rec::Json::object();
    m["beneficiaryFinanceId"] = rec::json(beneficiaryFinanceId);
    m["date"] = rec::json(date);
    m["amount"] = rec::json(amount);
    m["type"] = rec::json(type);
    m["category"] = rec::json(category);
    m["description"] = rec::json(description);
    m["reference"] = rec::json(reference);
    // A record that was read under "storageLocationId" is written back under the lower-case key,
    // so a round trip can change the key but not the value.
    m["storagelocationid"] = rec::json(storageLocationId);
    m["storageLocationName"] = rec::json(storageLocationName);
    return m;
}

QString BeneficiaryFinanceModel::toJson() const
{
    return rec::dump(toMap());
}

bool BeneficiaryFinanceModel::isIncome() const
{
    // "Recette" and "RECETTE" both match, while an empty or unknown type gives false and so counts
    // as an expense.
    return type.compare(QLatin1String("recette"), Qt::CaseInsensitive) == 0;
}

size_t BeneficiaryFinanceModel::hashCode() const
{
    // Covers the same fields as the defaulted equality. A field left out of that equality would
    // have to leave this list too, or equal records could hash differently.
    return rec::hashAll(beneficiaryFinanceId, date, amount, type, category, description, reference, storageLocationId,
                        storageLocationName);
}

QString BeneficiaryFinanceModel::toString() const
{
    return rec::TextForm("BeneficiaryFinanceModel")
        .field("beneficiaryFinanceId", beneficiaryFinanceId)
        .field("date", date)
        .field("amount", amount)
        .field("type", type)
        .field("category", category)
        .field("description", description)
        .field("reference", reference)
        .field("storageLocationId", storageLocationId)
        .field("storageLocationName", storageLocationName)
        .str();
}

BeneficiaryFinanceSummary BeneficiaryFinanceSummary::fromMap(const rec::Json& m)
{
    BeneficiaryFinanceSummary r;
    r.totalRecettes = rec::unsignedAmount(rec::at(m, "totalRecettes"));
    r.totalDepenses = rec::unsignedAmount(rec::at(m, "totalDepenses"));
    // Taken as sent, not worked out from the two totals: with 100 of income and 150 of expenses, a
    // balance of -50 must still read.
    r.balance = rec::amount(rec::at(m, "balance")); // income less expenses: may be below zero
    return r;
}

rec::Json BeneficiaryFinanceSummary::toMap() const
{
    rec::Json m = rec::Json::object();
    m["totalRecettes"] = rec::json(totalRecettes);
    m["totalDepenses"] = rec::json(totalDepenses);
    m["balance"] = rec::json(balance);
    return m;
}

QString BeneficiaryFinanceSummary::toJson() const
{
    return rec::dump(toMap());
}
