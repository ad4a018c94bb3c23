/*
 * Turns the JSON map of a loyalty card into a LoyaltyCard and back, key by key. The two dates need
 * more care: a marker text stands for a missing creation date in both directions, and the expiry
 * is held both as text and as a date so that an unparsable one survives the round trip.
 */
#include "app/data/models/pos/loyalty_card.h"

using rec::at;

namespace {

// The marker is compared before any parsing because it is itself a well-formed date and would
// otherwise read as 1 January of year 1.
std::optional<QDateTime> creationDate(const rec::Value& v)
{
    // The order of the tests matters: get_ref throws when the value is not a string.
    if (!v.absent() && v.json->is_string() && v.json->get_ref<const std::string&>() == LoyaltyCard::noDateText)
        return std::nullopt;
    return rec::parseIsoDate(rec::requiredText(v));
}

} // namespace

LoyaltyCard LoyaltyCard::fromJson(const rec::Json& m)
{
    LoyaltyCard c;
    c.loyaltycardid = rec::requiredText(at(m, "loyaltycardid"));
    c.reference = rec::requiredText(at(m, "reference"));
    c.cardReference = rec::optText(at(m, "cardReference"));
    c.userid = rec::optText(at(m, "userid"));
    c.creationdate = creationDate(at(m, "creationdate"));
    // The text is kept beside the parsed date for toJson to fall back on: "unlimited" gives no
    // date and is written back as "unlimited".
    c.expiredateText = rec::requiredText(at(m, "expiredate"));
    c.expiredate = rec::parseIsoDate(c.expiredateText);
    c.active = rec::requiredText(at(m, "active"));
    c.customerFullName = rec::text(at(m, "customerFullName"));
    c.beneficiaryId = rec::requiredText(at(m, "beneficiaryId"));
    c.image = rec::optText(at(m, "image"));
    c.beneficiaryEmail = rec::optText(at(m, "beneficiaryEmail"));
    c.beneficiaryMobile = rec::optText(at(m, "beneficiaryMobile"));
    c.beneficiaryMessage = rec::optText(at(m, "beneficiaryMessage"));
    c.customerid = rec::requiredText(at(m, "customerid"));
    return c;
}

rec::Json LoyaltyCard::toJson() const
{
    rec::Json m = rec::Json::object();
    m["loyaltycardid"] = rec::json(loyaltycardid);
    m["reference"] = rec::json(reference);
    m["cardReference"] = rec::json(cardReference);
    m["userid"] = rec::json(userid);
    m["creationdate"] = creationdate ? rec::json(*creationdate) : rec::Json(noDateText);
    // The parsed date wins over the text, so changing expiredateText alone has no effect on the
    // output while expiredate is set.
    m["expiredate"] = expiredate ? rec::json(*expiredate) : rec::json(expiredateText);
    m["active"] = rec::json(active);
    m["customerFullName"] = rec::json(customerFullName);
    m["beneficiaryId"] = rec::json(beneficiaryId);
    m["image"] = rec::json(image);
    m["beneficiaryEmail"] = rec::json(beneficiaryEmail);
    m["beneficiaryMobile"] = rec::json(beneficiaryMobile);
    m["beneficiaryMessage"] = rec::json(beneficiaryMessage);
    m["customerid"] = rec::json(customerid);
    return m;
}
