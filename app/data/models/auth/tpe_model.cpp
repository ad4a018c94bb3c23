/*
 * Turns the JSON record of a user account into a TpeModel and back, with the text form built from
 * the same map.
 */
#include "app/data/models/auth/tpe_model.h"

TpeModel TpeModel::fromMap(const rec::Json& m)
{
    TpeModel r;
    r.id = rec::text(rec::at(m, "id"));
    r.firstName = rec::optText(rec::at(m, "firstName"));
    r.lastname = rec::optText(rec::at(m, "lastname"));
    // Two spellings of this key are accepted on reading, while toMap() writes only the first.
    r.isActive = rec::boolean(rec::fallback(m, {"isActive", "isactive"}), true);
    r.phone = rec::optText(rec::at(m, "phone"));
    r.email = rec::optText(rec::at(m, "email"));
    r.login = rec::optText(rec::at(m, "login"));
    r.role = rec::optText(rec::at(m, "role"));
    r.isEmployee = rec::boolean(rec::at(m, "isEmployee"), false);
    return r;
}

rec::Json TpeModel::toMap() const
{
    // Each key is written whatever its field holds, so an absent optional still has its member in
    // the output.
    rec::Json m = rec::Json::object();
    m["id"] = rec::json(id);
    m["firstName"] = rec::json(firstName);
    m["lastname"] = rec::json(lastname);
    m["serialNumber"] = rec::json(serialNumber);
    m["isActive"] = rec::json(isActive);
    m["phone"] = rec::json(phone);
    m["email"] = rec::json(email);
    m["login"] = rec::json(login);
    m["role"] = rec::json(role);
    m["isEmployee"] = rec::json(isEmployee);
    return m;
}

QString TpeModel::toJson() const
{
    return rec::dump(toMap());
}
