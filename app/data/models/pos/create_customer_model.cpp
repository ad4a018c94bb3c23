/*
 * Writes the customer form as a request body, and gives it a hash and a text form. The data goes
 * one way: there is no reader here, and toJson dumps what toMap builds.
 */
#include "app/data/models/pos/create_customer_model.h"

rec::Json CreateCustomerModel::toMap() const
{
    rec::Json m = rec::Json::object();
    // The keys' capitals are part of the request: "Firstname" is the given name, and "Name" below
    // is the family name.
    m["Firstname"] = rec::json(firstname);
    m["Address"] = rec::json(address);
    m["Dateofbirth"] = rec::json(dateofbirth);
    m["Tel1"] = rec::json(tel1);
    m["Mob1"] = rec::json(mob1);
    m["Email1"] = rec::json(email1);
    m["Gendercode"] = rec::json(gendercode);
    m["Name"] = rec::json(name);
    m["Nationality"] = rec::json(nationality);
    return m;
}

QString CreateCustomerModel::toJson() const
{
    return rec::dump(toMap());
}

size_t CreateCustomerModel::hashCode() const
{
    // Lists every field that the defaulted equality compares, so equal customers hash alike.
    return rec::hashAll(firstname, address, dateofbirth, tel1, mob1, email1, gendercode, name, nationality);
}

QString CreateCustomerModel::toString() const
{
    return rec::TextForm("CreateCustomerModel")
        .field("Firstname", firstname)
        .field("Address", address)
        .field("Dateofbirth", dateofbirth)
        .field("Tel1", tel1)
        .field("Mob1", mob1)
        .field("Email1", email1)
        .field("Gendercode", gendercode)
        .field("Name", name)
        .field("Nationality", nationality)
        .str();
}
