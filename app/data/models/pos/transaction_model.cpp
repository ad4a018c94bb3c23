/*
 * Builds a payment transaction from JSON whose key spelling varies, and writes it back under one
 * fixed spelling per field. On reading, firstPresent picks a value from a list of accepted keys,
 * and a second call converts it to the member's type. The spelling that toMap writes is the first
 * in each of those lists, which is what ties the two methods together. Hash and text form cover
 * the same fields as the map, and copyWith works on a copy, so the record it is called on stays
 * unchanged.
 */
#include "app/data/models/pos/transaction_model.h"

using rec::anyText;
using rec::anyTextOr;
using rec::firstPresent;

// The order inside each key list matters, since the first key present wins: {"transactionDate":
// "a", "TransactionDate": "b"} gives "a". With {"amount": null, "Amount": 50} the search ends at
// the null and the 50 is not used. Add a new spelling after the first one, because the first must
// stay the key that toMap writes. SubscriptionHistoryModel passes its whole object in here, so
// keys that no list names have to be tolerated.
TransactionModel TransactionModel::fromMap(const rec::Json& m)
{
    TransactionModel t;
    // This id is also accepted under two shorter names, which count only when both longer
    // spellings are absent. anyTextOr fills the members that are plain QString and so cannot be
    // unset: this one, transactiondate, transactionstatus, method and number. The optional members
    // use anyText.
    t.beneficiaryTransactionId = anyTextOr(
        firstPresent(m, {"beneficiaryTransactionId", "BeneficiaryTransactionId", "idTransaction", "IdTransaction"}));
    t.beneficiaryIdString = anyText(firstPresent(m, {"beneficiaryIdString", "BeneficiaryIdString"}));
    t.beneficiaryName = anyText(firstPresent(m, {"beneficiaryName", "BeneficiaryName"}));
    t.storagelocationName = anyText(firstPresent(m, {"storagelocationName", "StorageLocationName"}));
    t.beneficiaryId = anyText(firstPresent(m, {"beneficiaryId", "BeneficiaryId"}));
    t.transactiondate = anyTextOr(firstPresent(m, {"transactiondate", "transactionDate", "TransactionDate"}));
    // This and reversalAmount are the fields whose reader can reject the record. Nothing here
    // catches the error, so it also ends SubscriptionHistoryModel::fromMap when the transaction
    // belongs to a history entry.
    t.amount = rec::asUnsignedAmount(firstPresent(m, {"amount", "Amount"}));
    t.amountString = anyText(firstPresent(m, {"amountString", "AmountString"}));
    t.reversalAmount = rec::asUnsignedAmount(firstPresent(m, {"reversalAmount", "ReversalAmount"}));
    t.reversalAmountString = anyText(firstPresent(m, {"reversalAmountString", "ReversalAmountString"}));
    t.transactiontypecode = anyText(firstPresent(m, {"transactiontypecode", "TransactionTypeCode"}));
    t.transactiontypename = anyText(firstPresent(m, {"transactiontypename", "TransactionTypeName"}));
    t.reversalStatus = anyText(firstPresent(m, {"reversalStatus", "ReversalStatus"}));
    t.reversalStatusDisplay = anyText(firstPresent(m, {"reversalStatusDisplay", "ReversalStatusDisplay"}));
    t.checksum = anyText(firstPresent(m, {"checksum", "Checksum"}));
    t.transactionstatus = anyTextOr(firstPresent(m, {"transactionstatus", "transactionStatus", "TransactionStatus"}));
    // Four spellings are listed because JSON keys are case-sensitive: "referenceTicket" and
    // "referenceticket" are different keys, so each capitalisation to be accepted has to be named.
    t.referenceticket =
        anyText(firstPresent(m, {"referenceticket", "referenceTicket", "ReferenceTicket", "Referenceticket"}));
    t.transactionstatusString = anyText(firstPresent(m, {"transactionstatusString", "TransactionStatusString"}));
    t.transactiondateString = anyText(firstPresent(m, {"transactiondateString", "TransactionDateString"}));
    t.fullDateTransaction = anyText(firstPresent(m, {"fullDateTransaction", "FullDateTransaction"}));
    t.reference = anyText(firstPresent(m, {"reference", "Reference"}));
    t.beneficiaryUserAccountId = anyText(firstPresent(m, {"beneficiaryUserAccountId", "BeneficiaryUserAccountId"}));
    t.method = anyTextOr(firstPresent(m, {"method", "Method"}));
    t.number = anyTextOr(firstPresent(m, {"number", "Number"}));
    t.heure = anyText(firstPresent(m, {"heure", "Heure"}));
    t.provider = anyText(firstPresent(m, {"provider", "Provider"}));
    t.providerReference = anyText(firstPresent(m, {"providerReference", "ProviderReference"}));
    t.methodString = anyText(firstPresent(m, {"methodString", "MethodString"}));
    // The member cannot share the key's name, because operator is a reserved word in C++. The key
    // stays "operator" here, in toMap and in toString.
    t.operatorName = anyText(firstPresent(m, {"operator", "Operator"}));
    t.customerid = anyText(firstPresent(m, {"customerid", "customerId", "CustomerId"}));
    t.otp = anyText(firstPresent(m, {"otp", "Otp"}));
    // A rate and not a sum of money, so it takes the general number reader and is not held to the
    // amount rules that can fail the record.
    t.feesRate = rec::asNum(firstPresent(m, {"feesRate", "FeesRate"}));
    return t;
}

// Settles each field on one spelling whatever the input used: a record read from {"Amount": 50} is
// written with "amount". SubscriptionHistoryModel::toMap adds its list to the object returned
// here, so a key added here also appears at the top level of a history entry.
rec::Json TransactionModel::toMap() const
{
    rec::Json m = rec::Json::object();
    m["beneficiaryTransactionId"] = rec::json(beneficiaryTransactionId);
    m["beneficiaryIdString"] = rec::json(beneficiaryIdString);
    m["beneficiaryName"] = rec::json(beneficiaryName);
    m["storagelocationName"] = rec::json(storagelocationName);
    m["beneficiaryId"] = rec::json(beneficiaryId);
    m["transactiondate"] = rec::json(transactiondate);
    m["amount"] = rec::json(amount);
    m["amountString"] = rec::json(amountString);
    m["reversalAmount"] = rec::json(reversalAmount);
    m["reversalAmountString"] = rec::json(reversalAmountString);
    m["transactiontypecode"] = rec::json(transactiontypecode);
    m["transactiontypename"] = rec::json(transactiontypename);
    m["reversalStatus"] = rec::json(reversalStatus);
    m["reversalStatusDisplay"] = rec::json(reversalStatusDisplay);
    m["checksum"] = rec::json(checksum);
    m["transactionstatus"] = rec::json(transactionstatus);
    m["referenceticket"] = rec::json(referenceticket);
    m["transactionstatusString"] = rec::json(transactionstatusString);
    m["transactiondateString"] = rec::json(transactiondateString);
    m["fullDateTransaction"] = rec::json(fullDateTransaction);
    m["reference"] = rec::json(reference);
    m["beneficiaryUserAccountId"] = rec::json(beneficiaryUserAccountId);
    m["method"] = rec::json(method);
    m["number"] = rec::json(number);
    m["heure"] = rec::json(heure);
    m["provider"] = rec::json(provider);
    m["providerReference"] = rec::json(providerReference);
    m["methodString"] = rec::json(methodString);
    m["operator"] = rec::json(operatorName);
    m["customerid"] = rec::json(customerid);
    m["otp"] = rec::json(otp);
    m["feesRate"] = rec::json(feesRate);
    return m;
}

QString TransactionModel::toJson() const
{
    return rec::dump(toMap());
}

// Given only a reference "R1", the copy takes "R1" and keeps its current referenceticket. Because
// an unset member means keep, this method cannot turn a reference that is set back into an unset
// one. The other fields come over unchanged from the copy of the record.
TransactionModel TransactionModel::copyWith(const Changes& changes) const
{
    TransactionModel copy = *this;
    rec::replaceIfGiven(copy.reference, changes.reference);
    rec::replaceIfGiven(copy.referenceticket, changes.referenceticket);
    return copy;
}

// The member list has to stay within what the defaulted operator== compares, and a new member has
// to be added by hand. Both references take part, so a copy given a new reference through copyWith
// is not equal to its original and should not be expected to be found under the original's hash.
size_t TransactionModel::hashCode() const
{
    return rec::hashAll(beneficiaryTransactionId, beneficiaryIdString, beneficiaryName, storagelocationName,
                        beneficiaryId, transactiondate, amount, amountString, reversalAmount, reversalAmountString,
                        transactiontypecode, transactiontypename, reversalStatus, reversalStatusDisplay, checksum,
                        transactionstatus, referenceticket, transactionstatusString, transactiondateString,
                        fullDateTransaction, reference, beneficiaryUserAccountId, method, number, heure, provider,
                        providerReference, methodString, operatorName, customerid, otp, feesRate);
}

// Uses the same labels as the keys of toMap, in the same order, so the two lists can be compared
// line by line when a field is added.
QString TransactionModel::toString() const
{
    return rec::TextForm("TransactionModel")
        .field("beneficiaryTransactionId", beneficiaryTransactionId)
        .field("beneficiaryIdString", beneficiaryIdString)
        .field("beneficiaryName", beneficiaryName)
        .field("storagelocationName", storagelocationName)
        .field("beneficiaryId", beneficiaryId)
        .field("transactiondate", transactiondate)
        .field("amount", amount)
        .field("amountString", amountString)
        .field("reversalAmount", reversalAmount)
        .field("reversalAmountString", reversalAmountString)
        .field("transactiontypecode", transactiontypecode)
        .field("transactiontypename", transactiontypename)
        .field("reversalStatus", reversalStatus)
        .field("reversalStatusDisplay", reversalStatusDisplay)
        .field("checksum", checksum)
        .field("transactionstatus", transactionstatus)
        .field("referenceticket", referenceticket)
        .field("transactionstatusString", transactionstatusString)
        .field("transactiondateString", transactiondateString)
        .field("fullDateTransaction", fullDateTransaction)
        .field("reference", reference)
        .field("beneficiaryUserAccountId", beneficiaryUserAccountId)
        .field("method", method)
        .field("number", number)
        .field("heure", heure)
        .field("provider", provider)
        .field("providerReference", providerReference)
        .field("methodString", methodString)
        .field("operator", operatorName)
        .field("customerid", customerid)
        .field("otp", otp)
        .field("feesRate", feesRate)
        .str();
}
