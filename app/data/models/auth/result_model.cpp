/*
 * Reads a session from JSON in several wrappings, writes it back, and derives or compares
 * sessions. The fromJson overloads peel off text layers until they reach an object and hand it to
 * fromMap, which fills the fields; toMap writes them under the same keys, and toJson serialises
 * that. The three lists are held through shared pointers to const data, so copies of a session
 * share them, and equality of two sessions depends on which list object they hold, not on the
 * texts in it.
 */
#include "app/data/models/auth/result_model.h"

namespace {

// Keeps unset apart from empty: an unset list becomes a null pointer, an empty one a pointer to an
// empty list. Each set list gets a new allocation, so two calls with the same texts give lists
// that ResultModel's operator== treats as different.
ResultModel::SharedList sharedList(std::optional<QStringList> list)
{
    return list ? std::make_shared<const QStringList>(std::move(*list)) : nullptr;
}

} // namespace

ResultModel ResultModel::fromMap(const rec::Json& m)
{
    ResultModel r;
    r.isSuccess = rec::boolean(rec::at(m, "isSuccess"), false);
    r.token = rec::optText(rec::at(m, "token"));
    r.message = rec::text(rec::at(m, "message"));
    r.code = rec::optText(rec::at(m, "code"));
    r.login = rec::optText(rec::at(m, "login"));
    r.beneficiaryName = rec::optText(rec::at(m, "beneficiaryName"));
    r.address = rec::optText(rec::at(m, "address"));
    r.telephone = rec::optText(rec::at(m, "telephone"));
    r.terminalId = rec::optText(rec::at(m, "terminalId"));
    r.subscriptionCode = rec::optInteger(rec::at(m, "subscriptionCode"));
    r.isSupervisor = rec::optBool(rec::at(m, "isSupervisor"));
    // The key's spelling differs from the member's. toMap writes the same spelling, so a stored
    // session finds its account id again; changing one side alone would lose it on the next read.
    r.beneficiaryAccountId = rec::optText(rec::at(m, "beneficiairyAccountId"));
    r.beneficiaryId = rec::optText(rec::at(m, "beneficiaryId"));
    const rec::Value reversal = rec::at(m, "reversalNums");
    // The check comes before reversal.json is dereferenced. An absent value leaves reversalNums
    // null, while a present value has to be an array, even if an empty one.
    if (!reversal.absent()) {
        if (!reversal.json->is_array())
            rec::throwKindError(reversal, "List");
        // Copies the array out of the parsed document, so the session does not depend on the
        // lifetime of m. Reading the same JSON twice gives two arrays, and thus two sessions that
        // compare unequal.
        r.reversalNums = std::make_shared<const rec::Json>(*reversal.json);
    }
    r.beneficiaryCatCode = rec::optText(rec::at(m, "beneficiaryCatCode"));
    r.beneficiaryCatName = rec::optText(rec::at(m, "beneficiaryCatName"));
    // The key has a small l in "location", unlike the member; JSON keys are case-sensitive, so
    // toMap repeats it exactly.
    r.storageLocationId = rec::optText(rec::at(m, "storagelocationId"));
    r.canSellByCash = rec::optBool(rec::at(m, "canSellByCash"));
    r.canSellByMobile = rec::optBool(rec::at(m, "canSellByMobile"));
    r.allowedDoublePrintBenef = rec::optBool(rec::at(m, "allowedDoublePrintBenef"));
    r.beneficiaryMessage = rec::optText(rec::at(m, "beneficiaryMessage"));
    r.loyaltyPointValue = rec::optTruncInt(rec::at(m, "loyaltyPointValue"));
    r.firstName = rec::optText(rec::at(m, "firstName"));
    r.lastName = rec::optText(rec::at(m, "lastName"));
    r.email = rec::optText(rec::at(m, "email"));
    r.phone = rec::optText(rec::at(m, "phone"));
    r.tpeRole = rec::optText(rec::at(m, "tpeRole"));
    r.isAutomaticCashRegister = rec::parseBool(rec::at(m, "isAutomaticCashRegister"));
    r.deviceId = rec::optText(rec::at(m, "deviceId"));
    r.beneficiaryBrandingColor = rec::optText(rec::at(m, "beneficiaryBrandingColor"));
    r.canCashIn = rec::parseBool(rec::at(m, "canCashIn"));
    r.isCashierMode = rec::parseBool(rec::at(m, "isCashierMode"));
    r.permissions = sharedList(rec::textList(rec::at(m, "permissions")));
    r.erpModules = sharedList(rec::textList(rec::at(m, "erpModules")));
    return r;
}

// Unwraps at most two layers of text. An object goes straight to fromMap; the text {"code":"7"} is
// parsed once; the text "{\"code\":\"7\"}", quotes included, parses to a string first and to the
// object on the second pass. A third layer is not opened and ends in the throw, as do an array, a
// number or null at any of these levels.
ResultModel ResultModel::fromJson(const rec::Json& value)
{
    if (value.is_object())
        return fromMap(value);
    if (value.is_string()) {
        const rec::Json decoded = rec::parse(rec::fromStd(value.get_ref<const std::string&>()));
        // Tested before the string case because an object here means the text was encoded only
        // once.
        if (decoded.is_object())
            return fromMap(decoded);
        if (decoded.is_string()) {
            const rec::Json inner = rec::parse(rec::fromStd(decoded.get_ref<const std::string&>()));
            if (inner.is_object())
                return fromMap(inner);
        }
    }
    // Reached when no layer turned out to be an object, so a caller never gets a default-built
    // session in place of a failed read.
    throw rec::FormatError("Invalid auth payload format for ResultModel");
}

ResultModel ResultModel::fromJson(const QString& text)
{
    // Wraps the text in a JSON string value without parsing it, which sends it into the string
    // branch of the other overload. Both entry points thus accept the same nestings.
    return fromJson(rec::Json(rec::toStd(text)));
}

// Writes every field, the token included, under the key fromMap reads it from. The result is
// therefore a full session and not a form for display; toString is the one without the token.
rec::Json ResultModel::toMap() const
{
    rec::Json m = rec::Json::object();
    m["isSuccess"] = rec::json(isSuccess);
    m["token"] = rec::json(token);
    m["message"] = rec::json(message);
    m["code"] = rec::json(code);
    m["login"] = rec::json(login);
    m["beneficiaryName"] = rec::json(beneficiaryName);
    m["address"] = rec::json(address);
    m["telephone"] = rec::json(telephone);
    m["terminalId"] = rec::json(terminalId);
    m["subscriptionCode"] = rec::json(subscriptionCode);
    m["isSupervisor"] = rec::json(isSupervisor);
    m["beneficiairyAccountId"] = rec::json(beneficiaryAccountId);
    m["beneficiaryId"] = rec::json(beneficiaryId);
    // Hands over the shared pointer itself, which may be null; the same goes for the two lists at
    // the end.
    m["reversalNums"] = rec::json(reversalNums);
    m["beneficiaryCatCode"] = rec::json(beneficiaryCatCode);
    m["beneficiaryCatName"] = rec::json(beneficiaryCatName);
    m["storagelocationId"] = rec::json(storageLocationId);
    m["canSellByCash"] = rec::json(canSellByCash);
    m["canSellByMobile"] = rec::json(canSellByMobile);
    m["allowedDoublePrintBenef"] = rec::json(allowedDoublePrintBenef);
    m["beneficiaryMessage"] = rec::json(beneficiaryMessage);
    m["loyaltyPointValue"] = rec::json(loyaltyPointValue);
    m["firstName"] = rec::json(firstName);
    m["lastName"] = rec::json(lastName);
    m["email"] = rec::json(email);
    m["phone"] = rec::json(phone);
    m["tpeRole"] = rec::json(tpeRole);
    m["isAutomaticCashRegister"] = rec::json(isAutomaticCashRegister);
    m["deviceId"] = rec::json(deviceId);
    m["beneficiaryBrandingColor"] = rec::json(beneficiaryBrandingColor);
    m["canCashIn"] = rec::json(canCashIn);
    m["isCashierMode"] = rec::json(isCashierMode);
    m["permissions"] = rec::json(permissions);
    m["erpModules"] = rec::json(erpModules);
    return m;
}

QString ResultModel::toJson() const
{
    return rec::dump(toMap());
}

// The token decides between sessions of one user. If a user signs in again on the same terminal
// and the token changes from "A" to "B", this gives false while isSameUserAs still gives true.
bool ResultModel::isSameSessionAs(const ResultModel& other) const
{
    return token == other.token && isSameUserAs(other);
}

// All three identifiers have to match, so the same login on another terminal is a different user
// here. They are optionals: an unset one equals only another unset one, never an empty text.
bool ResultModel::isSameUserAs(const ResultModel& other) const
{
    return login == other.login && beneficiaryId == other.beneficiaryId && terminalId == other.terminalId;
}

// Starts from a full copy and replaces only what is set in changes; the current session stays as
// it was. Changes has no token, login, beneficiaryId or terminalId, which is why the copy still
// passes isSameSessionAs.
ResultModel ResultModel::copyWith(const Changes& changes) const
{
    ResultModel copy = *this;
    // Tests whether a list was given, not whether it has entries: an empty list replaces the
    // current one and takes all permissions out, while an unset member keeps them. A given list
    // gets a new identity, so the copy compares unequal to the original even if the texts are the
    // same.
    if (changes.permissions)
        copy.permissions = sharedList(changes.permissions);
    if (changes.erpModules)
        copy.erpModules = sharedList(changes.erpModules);
    // Tests the optional, not the flag in it, so a given false is applied too.
    if (changes.isAutomaticCashRegister)
        copy.isAutomaticCashRegister = changes.isAutomaticCashRegister;
    return copy;
}

// Has to name the fields by hand, whereas operator== is defaulted. A field missing here would
// still leave equal sessions with equal hashes, only with more collisions.
size_t ResultModel::hashCode() const
{
    return rec::hashAll(isSuccess, token, message, code, login, beneficiaryName, address, telephone, terminalId,
                        subscriptionCode, isSupervisor, beneficiaryAccountId, beneficiaryId, reversalNums,
                        beneficiaryCatCode, beneficiaryCatName, storageLocationId, canSellByCash, canSellByMobile,
                        allowedDoublePrintBenef, beneficiaryMessage, loyaltyPointValue, firstName, lastName, email,
                        phone, tpeRole, isAutomaticCashRegister, deviceId, beneficiaryBrandingColor, canCashIn,
                        isCashierMode, permissions, erpModules);
}

// Keep the token out when adding fields: it is the bearer credential, and this text is meant for
// reading, not for restoring a session.
QString ResultModel::toString() const
{
    return rec::TextForm("ResultModel")
        .field("isSuccess", isSuccess)
        .field("message", message)
        .field("code", code)
        .field("login", login)
        .field("beneficiaryName", beneficiaryName)
        .field("address", address)
        .field("telephone", telephone)
        .field("terminalId", terminalId)
        .field("subscriptionCode", subscriptionCode)
        .field("isSupervisor", isSupervisor)
        .field("beneficiaryAccountId", beneficiaryAccountId)
        .field("beneficiaryId", beneficiaryId)
        .field("reversalNums", reversalNums)
        .field("beneficiaryCatCode", beneficiaryCatCode)
        .field("beneficiaryCatName", beneficiaryCatName)
        .field("storageLocationId", storageLocationId)
        .field("canSellByCash", canSellByCash)
        .field("canSellByMobile", canSellByMobile)
        .field("allowedDoublePrintBenef", allowedDoublePrintBenef)
        .field("beneficiaryMessage", beneficiaryMessage)
        .field("loyaltyPointValue", loyaltyPointValue)
        .field("firstName", firstName)
        .field("lastName", lastName)
        .field("email", email)
        .field("phone", phone)
        .field("tpeRole", tpeRole)
        .field("isAutomaticCashRegister", isAutomaticCashRegister)
        .field("deviceId", deviceId)
        .field("beneficiaryBrandingColor", beneficiaryBrandingColor)
        .field("canCashIn", canCashIn)
        .field("isCashierMode", isCashierMode)
        .field("permissions", permissions)
        .field("erpModules", erpModules)
        .str();
}
