/*
 * Turns a seller account into a JSON object and back, using the same six keys in both directions.
 * toJson only serialises what toMap builds, so toMap alone decides the written form. A new field
 * has to be added by hand to fromMap, toMap, hashCode and toString; the defaulted operator== picks
 * it up by itself.
 */
#include "app/data/models/auth/caissier_model.h"

CaissierModel CaissierModel::fromMap(const rec::Json& m)
{
    CaissierModel r;
    r.beneficiaryUserAccountId = rec::text(rec::at(m, "beneficiaryUserAccountId"));
    r.firstName = rec::text(rec::at(m, "firstName"));
    r.lastName = rec::text(rec::at(m, "lastName"));
    r.login = rec::text(rec::at(m, "login"));
    r.phone = rec::text(rec::at(m, "phone"));
    r.email = rec::text(rec::at(m, "email"));
    return r;
}

rec::Json CaissierModel::toMap() const
{
    rec::Json m = rec::Json::object();
    m["beneficiaryUserAccountId"] = rec::json(beneficiaryUserAccountId);
    m["firstName"] = rec::json(firstName);
    m["lastName"] = rec::json(lastName);
    m["login"] = rec::json(login);
    m["phone"] = rec::json(phone);
    m["email"] = rec::json(email);
    return m;
}

QString CaissierModel::toJson() const
{
    return rec::dump(toMap());
}

// Takes the fields operator== compares; one that took part here but not there could give equal
// accounts different hashes.
size_t CaissierModel::hashCode() const
{
    return rec::hashAll(beneficiaryUserAccountId, firstName, lastName, login, phone, email);
}

QString CaissierModel::toString() const
{
    return rec::TextForm("CaissierModel")
        .field("beneficiaryUserAccountId", beneficiaryUserAccountId)
        .field("firstName", firstName)
        .field("lastName", lastName)
        .field("login", login)
        .field("phone", phone)
        .field("email", email)
        .str();
}
