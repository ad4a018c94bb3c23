/*
 * Turns subscriptions, and the payments that bought them, from JSON objects into records and back.
 * For both types fromMap reads and toMap writes under the same keys, and toJson is the dump of
 * toMap, so a key renamed on one side has to be renamed on the other. A history record is flat in
 * JSON: its transaction is read from the same object that carries the subscription list, and is
 * written back next to it. Equality is defaulted in the header, so hashCode draws only on fields
 * that equality compares.
 */
#include "app/data/models/pos/subscription_models.h"

// Each field is looked up under a single key spelled like the member, unlike
// TransactionModel::fromMap, which tries several spellings. The reader follows the member's type:
// optText for optional members, text for plain strings, untyped for the rec::Json ones. Changing a
// member between optional and plain therefore means changing its reader here too.
SubscriptionModel SubscriptionModel::fromMap(const rec::Json& m)
{
    SubscriptionModel r;
    r.beneficiarysubscriptionid = rec::text(rec::at(m, "beneficiarysubscriptionid"));
    r.beneficiaryId = rec::optText(rec::at(m, "beneficiaryId"));
    r.subscriptionId = rec::number(rec::at(m, "subscriptionId"));
    r.isfree = rec::boolean(rec::at(m, "isfree"));
    // Stored as the JSON value itself, with no conversion to text or number, as are billnumber,
    // paidby and periodeSelected. A bill number that arrives as a number therefore goes back out
    // of toMap as a number and not as text.
    r.createdBy = rec::untyped(rec::at(m, "createdBy"));
    r.creationDate = rec::optText(rec::at(m, "creationDate"));
    r.updatedBy = rec::optText(rec::at(m, "updatedBy"));
    r.updateDate = rec::optText(rec::at(m, "updateDate"));
    r.paymentdate = rec::text(rec::at(m, "paymentdate"));
    r.billnumber = rec::untyped(rec::at(m, "billnumber"));
    r.paidby = rec::untyped(rec::at(m, "paidby"));
    r.paymentmethod = rec::optText(rec::at(m, "paymentmethod"));
    r.paymentOperator = rec::optText(rec::at(m, "paymentOperator"));
    r.isActive = rec::boolean(rec::at(m, "isActive"));
    r.periodeid = rec::number(rec::at(m, "periodeid"));
    r.status = rec::optText(rec::at(m, "status"));
    r.beneficiaryName = rec::optText(rec::at(m, "beneficiaryName"));
    r.paymentDateString = rec::optText(rec::at(m, "paymentDateString"));
    r.dateSubscript = rec::optText(rec::at(m, "dateSubscript"));
    r.subscriptionName = rec::text(rec::at(m, "subscriptionName"));
    r.providerName = rec::optText(rec::at(m, "providerName"));
    r.amountString = rec::optText(rec::at(m, "amountString"));
    r.periodeString = rec::text(rec::at(m, "periodeString"));
    r.subscriptStatus = rec::text(rec::at(m, "subscriptStatus"));
    r.subscriptStatusName = rec::text(rec::at(m, "subscriptStatusName"));
    r.periodeSelected = rec::untyped(rec::at(m, "periodeSelected"));
    // Money goes through the amount reader, while subscriptionId and periodeid take the plain
    // number one. Keep that split when adding a numeric field.
    r.amount = rec::unsignedAmount(rec::at(m, "amount"));
    return r;
}

// Writes every field without a condition, so an unset optional still gets its key in the object
// and the set of keys is the same for each record.
rec::Json SubscriptionModel::toMap() const
{
    rec::Json m = rec::Json::object();
    m["beneficiarysubscriptionid"] = rec::json(beneficiarysubscriptionid);
    m["beneficiaryId"] = rec::json(beneficiaryId);
    m["subscriptionId"] = rec::json(subscriptionId);
    m["isfree"] = rec::json(isfree);
    m["createdBy"] = rec::json(createdBy);
    m["creationDate"] = rec::json(creationDate);
    m["updatedBy"] = rec::json(updatedBy);
    m["updateDate"] = rec::json(updateDate);
    m["paymentdate"] = rec::json(paymentdate);
    m["billnumber"] = rec::json(billnumber);
    m["paidby"] = rec::json(paidby);
    m["paymentmethod"] = rec::json(paymentmethod);
    m["paymentOperator"] = rec::json(paymentOperator);
    m["isActive"] = rec::json(isActive);
    m["periodeid"] = rec::json(periodeid);
    m["status"] = rec::json(status);
    m["beneficiaryName"] = rec::json(beneficiaryName);
    m["paymentDateString"] = rec::json(paymentDateString);
    m["dateSubscript"] = rec::json(dateSubscript);
    m["subscriptionName"] = rec::json(subscriptionName);
    m["providerName"] = rec::json(providerName);
    m["amountString"] = rec::json(amountString);
    m["periodeString"] = rec::json(periodeString);
    m["subscriptStatus"] = rec::json(subscriptStatus);
    m["subscriptStatusName"] = rec::json(subscriptStatusName);
    m["periodeSelected"] = rec::json(periodeSelected);
    m["amount"] = rec::json(amount);
    return m;
}

QString SubscriptionModel::toJson() const
{
    return rec::dump(toMap());
}

// Lists the same fields that the defaulted operator== compares. A new member joins equality by
// itself but has to be added here by hand; left out, equal records still hash alike, but records
// that differ only in that member collide.
size_t SubscriptionModel::hashCode() const
{
    return rec::hashAll(beneficiarysubscriptionid, beneficiaryId, subscriptionId, isfree, createdBy, creationDate,
                        updatedBy, updateDate, paymentdate, billnumber, paidby, paymentmethod, paymentOperator,
                        isActive, periodeid, status, beneficiaryName, paymentDateString, dateSubscript,
                        subscriptionName, providerName, amountString, periodeString, subscriptStatus,
                        subscriptStatusName, periodeSelected, amount);
}

// Labels are the JSON keys, in the order the header declares the members.
QString SubscriptionModel::toString() const
{
    return rec::TextForm("SubscriptionModel")
        .field("beneficiarysubscriptionid", beneficiarysubscriptionid)
        .field("beneficiaryId", beneficiaryId)
        .field("subscriptionId", subscriptionId)
        .field("isfree", isfree)
        .field("createdBy", createdBy)
        .field("creationDate", creationDate)
        .field("updatedBy", updatedBy)
        .field("updateDate", updateDate)
        .field("paymentdate", paymentdate)
        .field("billnumber", billnumber)
        .field("paidby", paidby)
        .field("paymentmethod", paymentmethod)
        .field("paymentOperator", paymentOperator)
        .field("isActive", isActive)
        .field("periodeid", periodeid)
        .field("status", status)
        .field("beneficiaryName", beneficiaryName)
        .field("paymentDateString", paymentDateString)
        .field("dateSubscript", dateSubscript)
        .field("subscriptionName", subscriptionName)
        .field("providerName", providerName)
        .field("amountString", amountString)
        .field("periodeString", periodeString)
        .field("subscriptStatus", subscriptStatus)
        .field("subscriptStatusName", subscriptStatusName)
        .field("periodeSelected", periodeSelected)
        .field("amount", amount)
        .str();
}

// The two parts share one object. For {"amount": 500, "beneficiarySubscriptionMds": [{"amount":
// 200, ...}]} the transaction gets 500 from the top level and the single subscription gets 200
// from its own nested object, so keys common to both types do not mix.
SubscriptionHistoryModel SubscriptionHistoryModel::fromMap(const rec::Json& m)
{
    SubscriptionHistoryModel r;
    // Receives the whole map, not a nested one. An amount the transaction reader rejects ends the
    // read here, before the subscription list is looked at.
    r.transaction = TransactionModel::fromMap(m);
    // value_or turns an unset list into an empty vector, so after the read a missing list and an
    // empty one can no longer be told apart.
    r.subscriptions =
        rec::optStrictList(rec::at(m, "beneficiarySubscriptionMds"), SubscriptionModel::fromMap).value_or(
            std::vector<SubscriptionModel>{});
    return r;
}

rec::Json SubscriptionHistoryModel::toMap() const
{
    // Starts from the transaction's own map and does not nest it under a key, which mirrors
    // fromMap. The list has to be added after this line, because the assignment replaces the whole
    // map.
    rec::Json m = transaction.toMap();
    m["beneficiarySubscriptionMds"] = rec::json(subscriptions);
    return m;
}

QString SubscriptionHistoryModel::toJson() const
{
    return rec::dump(toMap());
}

size_t SubscriptionHistoryModel::hashCode() const
{
    return rec::hashAll(transaction, subscriptions);
}

// Here the transaction stands under a label of its own, whereas toMap spreads its keys over the
// top level, so this text does not have the shape of the JSON.
QString SubscriptionHistoryModel::toString() const
{
    return rec::TextForm("SubscriptionHistoryModel")
        .field("transaction", transaction)
        .field("subscriptions", subscriptions)
        .str();
}
