/*
 * Reads the merchant's sale units, singly or as a list reply, and writes them back as JSON. The
 * list reader passes each object to fromMap, and the hash follows the id-only equality.
 */
#include "app/data/models/pos/beneficiary_unit_model.h"

BeneficiaryUnitModel BeneficiaryUnitModel::fromMap(const rec::Json& m)
{
    BeneficiaryUnitModel r;
    // An id without a text value becomes an empty string, and units with empty ids then compare
    // equal.
    r.id = rec::anyText(rec::at(m, "id")).value_or(QString());
    r.code = rec::anyText(rec::at(m, "code")).value_or(QString());
    r.value = rec::anyText(rec::at(m, "value")).value_or(QString());
    r.isDecimal = rec::boolean(rec::at(m, "isDecimal"));
    return r;
}

rec::Json BeneficiaryUnitModel::toMap() const
{
    rec::Json m = rec::Json::object();
    m["id"] = rec::json(id);
    m["code"] = rec::json(code);
    m["value"] = rec::json(value);
    m["isDecimal"] = rec::json(isDecimal);
    return m;
}

QString BeneficiaryUnitModel::toJson() const
{
    return rec::dump(toMap());
}

std::vector<BeneficiaryUnitModel> BeneficiaryUnitModel::listFromReply(const rec::Json& reply)
{
    return rec::list(reply, BeneficiaryUnitModel::fromMap, rec::ListMode::ObjectsOnly);
}

size_t BeneficiaryUnitModel::hashCode() const
{
    // Hashing code or value as well would let two equal units, with one id but different names,
    // hash differently.
    return rec::hashAll(id);
}

QString BeneficiaryUnitModel::toString() const
{
    return rec::TextForm("BeneficiaryUnitModel")
        .field("id", id)
        .field("code", code)
        .field("value", value)
        .field("isDecimal", isDecimal)
        .str();
}
