/*
 * Maps a point of sale to and from JSON through three text members, with toJson serialising what
 * toMap builds.
 */
#include "app/data/models/auth/storage_location_beneficiary_model.h"

StorageLocationBeneficiaryModel StorageLocationBeneficiaryModel::fromMap(const rec::Json& m)
{
    StorageLocationBeneficiaryModel r;
    // This key is all lower case, unlike "storagelocationId" in ResultModel and
    // "storageLocationId" in StorageLocationModel. JSON keys are case-sensitive, so the three are
    // not interchangeable.
    r.storagelocationid = rec::text(rec::at(m, "storagelocationid"));
    r.beneficiaryId = rec::text(rec::at(m, "beneficiaryId"));
    r.name = rec::text(rec::at(m, "name"));
    return r;
}

rec::Json StorageLocationBeneficiaryModel::toMap() const
{
    rec::Json m = rec::Json::object();
    m["storagelocationid"] = rec::json(storagelocationid);
    m["beneficiaryId"] = rec::json(beneficiaryId);
    m["name"] = rec::json(name);
    return m;
}

QString StorageLocationBeneficiaryModel::toJson() const
{
    return rec::dump(toMap());
}

size_t StorageLocationBeneficiaryModel::hashCode() const
{
    return rec::hashAll(storagelocationid, beneficiaryId, name);
}

QString StorageLocationBeneficiaryModel::toString() const
{
    // The label lacks the class name's "Model" ending; anything that searches printed text has to
    // use this form.
    return rec::TextForm("StorageLocationBeneficiary")
        .field("storagelocationid", storagelocationid)
        .field("beneficiaryId", beneficiaryId)
        .field("name", name)
        .str();
}
