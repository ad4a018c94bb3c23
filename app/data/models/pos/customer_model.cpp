/*
 * Reads customers and the loyalty cards they hold from JSON maps, and writes them back under the
 * same keys. Reading works inwards: CustomerModel::fromMap passes the entries of its card list to
 * LoyaltyCardAssignment::fromMap, which passes the card inside to
 * LoyaltyCardCustomerList::fromMap. Address, email and birth date go one way only: they are read,
 * but left out of the map, the hash and the text form.
 */
#include "app/data/models/pos/customer_model.h"

using rec::at;

namespace {

// A text under the first of keys that holds one; a blank text, or a value of another kind, is no
// value (these extras never make a customer unreadable).
std::optional<QString> textIfAny(const rec::Json& m, std::initializer_list<std::string_view> keys)
{
    const rec::Value v = rec::fallback(m, keys);
    // The absent test has to come first, as the second test dereferences v.json.
    if (v.absent() || !v.json->is_string())
        return std::nullopt;
    const QString text = QString::fromStdString(v.json->get<std::string>());
    // Trimming serves the test only. A text of three spaces counts as no value, while " Main St "
    // is returned with its outer spaces.
    if (text.trimmed().isEmpty())
        return std::nullopt;
    return text;
}

} // namespace

LoyaltyCardCustomerList LoyaltyCardCustomerList::fromMap(const rec::Json& m)
{
    LoyaltyCardCustomerList c;
    c.loyaltycardid = rec::text(at(m, "loyaltycardid"));
    c.reference = rec::text(at(m, "reference"));
    c.points = rec::realQuantity(at(m, "points"));
    c.balance = rec::realAmount(at(m, "balance"));
    return c;
}

rec::Json LoyaltyCardCustomerList::toMap() const
{
    rec::Json m = rec::Json::object();
    m["loyaltycardid"] = rec::json(loyaltycardid);
    m["reference"] = rec::json(reference);
    m["points"] = rec::json(points);
    m["balance"] = rec::json(balance);
    return m;
}

// The defaulted operator== picks up a new field by itself, but this list does not: add the field
// here too, or cards that differ only in it will share a hash.
size_t LoyaltyCardCustomerList::hashCode() const
{
    return rec::hashAll(loyaltycardid, reference, points, balance);
}

LoyaltyCardAssignment LoyaltyCardAssignment::fromMap(const rec::Json& m)
{
    LoyaltyCardAssignment a;
    // A holding that has only {"loyaltycard": {"balance": 50}} gets 50 as its own balance as well
    // as the card's. toMap then writes the figure at both levels, so a second read no longer needs
    // the fallback.
    a.balance = rec::realAmount(rec::nestedFallback(m, "balance", "loyaltycard"));
    a.points = rec::realQuantity(rec::nestedFallback(m, "points", "loyaltycard"));
    // The result is dereferenced unchecked, so this call has to yield a card even when the key is
    // missing.
    a.loyaltycard = *rec::nested(at(m, "loyaltycard"), LoyaltyCardCustomerList::fromMap, true);
    return a;
}

rec::Json LoyaltyCardAssignment::toMap() const
{
    rec::Json m = rec::Json::object();
    m["balance"] = rec::json(balance);
    m["points"] = rec::json(points);
    m["loyaltycard"] = rec::json(loyaltycard);
    return m;
}

size_t LoyaltyCardAssignment::hashCode() const
{
    return rec::hashAll(balance, loyaltycard, points);
}

CustomerModel CustomerModel::fromMap(const rec::Json& m)
{
    CustomerModel c;
    c.customerid = rec::text(at(m, "customerid"));
    c.firstname = rec::text(at(m, "firstname"));
    c.name = rec::text(at(m, "name"));
    c.tel1 = rec::text(at(m, "tel1"));
    c.tel2 = rec::optText(at(m, "tel2"));
    c.gendercode = rec::text(at(m, "gendercode"));
    c.nationality = rec::text(at(m, "nationality"));
    c.beneficiaryId = rec::text(at(m, "beneficiaryId"));
    c.loyaltyCardAssignment = rec::list(at(m, "loyaltyCardAssignment"), LoyaltyCardAssignment::fromMap);
    c.address = textIfAny(m, {"Address", "address"});
    c.email1 = textIfAny(m, {"Email1", "email1"});
    c.dateofbirth = textIfAny(m, {"Dateofbirth", "dateofbirth"});
    return c;
}

// A customer restored from this map has no address, email1 or dateofbirth. It therefore compares
// unequal to the original if one of them was set, because operator== covers them.
rec::Json CustomerModel::toMap() const
{
    rec::Json m = rec::Json::object();
    m["customerid"] = rec::json(customerid);
    m["firstname"] = rec::json(firstname);
    m["name"] = rec::json(name);
    m["tel1"] = rec::json(tel1);
    m["tel2"] = rec::json(tel2);
    m["gendercode"] = rec::json(gendercode);
    m["nationality"] = rec::json(nationality);
    m["beneficiaryId"] = rec::json(beneficiaryId);
    m["loyaltyCardAssignment"] = rec::json(loyaltyCardAssignment);
    return m;
}

QString CustomerModel::toJson() const
{
    return rec::dump(toMap());
}

// Skips address, email1 and dateofbirth although operator== compares them. Two customers that
// differ only in email1 are unequal but share a hash, which a hash container allows.
size_t CustomerModel::hashCode() const
{
    return rec::hashAll(customerid, firstname, name, tel1, tel2, gendercode, nationality, beneficiaryId,
                        loyaltyCardAssignment);
}

QString CustomerModel::toString() const
{
    return rec::TextForm("CustomerModel")
        .field("customerid", customerid)
        .field("firstname", firstname)
        .field("name", name)
        .field("tel1", tel1)
        .field("tel2", tel2)
        .field("gendercode", gendercode)
        .field("nationality", nationality)
        .field("beneficiaryId", beneficiaryId)
        .field("loyaltyCardAssignment", rec::json(loyaltyCardAssignment)) // the cards as their JSON
        .str();
}
