/*
 * Carries a sale between its typed form and the JSON that is sent or kept in the queue. fromMap
 * and toMap use the same keys, so what one writes the other can read back. copyWith gives a
 * changed copy and leaves the original as it was. Equality and the hash both rest on compared(),
 * and toJson dumps the map that toMap returns.
 */
#include "app/data/models/pos/create_transaction_model.h"

using rec::at;
using rec::optText;
using rec::text;

namespace {

// A value that must be there and be a JSON number. The writer always writes a real, but a
// queued sale whose amount was stored as a whole number must still be readable, or it could
// never be uploaded.
double requiredReal(const rec::Value& v)
{
    (void)rec::required(v);
    // The check above is called only for its failure on a missing value, and its result is
    // dropped. A stored 1500 then reads as the real 1500.0.
    return rec::real(v);
}

// Absent gives an empty list; anything else must be an array of texts.
QStringList optTextList(const rec::Value& v)
{
    // A missing entry and an empty array both end as an empty list, so the two cannot be told
    // apart after reading.
    return v.absent() ? QStringList() : rec::requiredTextList(v);
}

} // namespace

CreateTransactionModel CreateTransactionModel::fromMap(const rec::Json& m)
{
    // The keys below are not uniform in their capitals: "otp", "Loyaltycardid" and
    // "LoyaltyCardReference" must stay exactly as toMap writes them, or sales already queued would
    // lose those values on reading.
    CreateTransactionModel r;
    r.beneficiaryId = text(at(m, "BeneficiaryId"));
    r.transactionTypeCode = text(at(m, "Transactiontypecode"));
    // The amount goes through requiredReal, so a sale without one fails to read rather than
    // passing as a sale of zero.
    r.amount = requiredReal(at(m, "Amount"));
    r.reference = text(at(m, "Reference"));
    r.method = text(at(m, "Method"));
    r.paymentReference = optText(at(m, "PaymentReference"));
    r.number = optText(at(m, "Number"));
    r.provider = optText(at(m, "Provider"));
    r.otp = optText(at(m, "otp"));
    r.tessalyByRetail = rec::optBool(at(m, "TessalyByRetail"));
    r.loyaltyCardReference = optText(at(m, "LoyaltyCardReference"));
    r.loyaltyCardId = optText(at(m, "Loyaltycardid"));
    r.salesId = optText(at(m, "SalesId"));
    r.storageLocationId = text(at(m, "Storagelocationid"));
    r.customerId = optText(at(m, "Customerid"));
    // Each element is read by SaleProduct::fromMap, so the layout of a product line is that
    // class's concern.
    r.salesProducts = rec::strictList(at(m, "SalesProducts"), SaleProduct::fromMap);
    r.taxeCodes = optTextList(at(m, "TaxeCodes"));
    // A value that is not a boolean fails the read of the whole sale, here and on the next line.
    r.isGift = rec::boolean(at(m, "IsGift"));
    r.isOffline = rec::boolean(at(m, "IsOffline"));
    r.referenceTicket = optText(at(m, "Referenceticket"));
    r.transactiondate = optText(at(m, "Transactiondate"));
    return r;
}

rec::Json CreateTransactionModel::toMap() const
{
    rec::Json m = rec::Json::object();
    m["BeneficiaryId"] = rec::json(beneficiaryId);
    m["Transactiontypecode"] = rec::json(transactionTypeCode);
    m["Amount"] = rec::json(amount);
    m["Reference"] = rec::json(reference);
    m["Method"] = rec::json(method);
    m["PaymentReference"] = rec::json(paymentReference);
    m["Number"] = rec::json(number);
    m["Provider"] = rec::json(provider);
    m["otp"] = rec::json(otp);
    m["TessalyByRetail"] = rec::json(tessalyByRetail);
    m["LoyaltyCardReference"] = rec::json(loyaltyCardReference);
    m["Loyaltycardid"] = rec::json(loyaltyCardId);
    m["SalesId"] = rec::json(salesId);
    m["Storagelocationid"] = rec::json(storageLocationId);
    m["Customerid"] = rec::json(customerId);
    m["SalesProducts"] = rec::json(salesProducts);
    m["TaxeCodes"] = rec::json(taxeCodes);
    m["IsGift"] = rec::json(isGift);
    m["IsOffline"] = rec::json(isOffline);
    m["Referenceticket"] = rec::json(referenceTicket);
    m["Transactiondate"] = rec::json(transactiondate);
    // Must come after the last entry is set, since an entry added later would escape it.
    rec::dropAbsent(m, true);
    return m;
}

QString CreateTransactionModel::toJson() const
{
    return rec::dump(toMap());
}

CreateTransactionModel CreateTransactionModel::copyWith(const Changes& changes) const
{
    // Starts from a full copy, so a field that is not named below, such as beneficiaryId or
    // method, carries over unchanged.
    CreateTransactionModel copy = *this;
    // Each field is replaced only when the change set gives it: with only salesId given, the copy
    // keeps its amount, products and references.
    rec::replaceIfGiven(copy.amount, changes.amount);
    rec::replaceIfGiven(copy.isOffline, changes.isOffline);
    rec::replaceIfGiven(copy.reference, changes.reference);
    rec::replaceIfGiven(copy.referenceTicket, changes.referenceTicket);
    rec::replaceIfGiven(copy.salesId, changes.salesId);
    rec::replaceIfGiven(copy.salesProducts, changes.salesProducts);
    rec::replaceIfGiven(copy.transactiondate, changes.transactiondate);
    return copy;
}

bool CreateTransactionModel::operator==(const CreateTransactionModel& other) const
{
    // Both sides build their tuple through the same method, so the fields are compared in the same
    // order.
    return compared() == other.compared();
}

size_t CreateTransactionModel::hashCode() const
{
    // The lambda takes however many fields compared() holds, so hashing follows the equality
    // without a second list to maintain.
    return std::apply([](const auto&... field) { return rec::hashAll(field...); }, compared());
}

QString CreateTransactionModel::toString() const
{
    // The labels here are for reading only. They follow the member names rather than the JSON
    // keys, so this text cannot be given to fromMap.
    return rec::TextForm("CreateTransactionModel")
        .field("transactionTypeCode", transactionTypeCode)
        .field("amount", amount)
        .field("reference", reference)
        .field("method", method)
        .field("paymentReference", paymentReference)
        .field("number", number)
        .field("provider", provider)
        .field("otp", otp)
        .field("tessalyByRetail", tessalyByRetail)
        .field("beneficiaryId", beneficiaryId)
        .field("loyaltyCardId", loyaltyCardId)
        .field("salesId", salesId)
        .field("storageLocationId", storageLocationId)
        .field("customerId", customerId)
        .field("loyaltyCardReference", loyaltyCardReference)
        .field("salesProducts", salesProducts)
        .field("taxeCodes", taxeCodes)
        .field("isGift", isGift)
        .field("isOffline", isOffline)
        .field("referenceticket", referenceTicket)
        .str();
}
