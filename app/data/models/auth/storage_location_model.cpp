/*
 * Maps the merchant look-up answer, with its nested points of sale, to and from JSON. fromMap
 * reads the scalar members one by one and hands the list to
 * StorageLocationBeneficiaryModel::fromMap, so the nested class alone knows the keys of an
 * element. toMap writes the same keys at this level, and toJson serialises the whole tree. Unlike
 * the lists of ResultModel, the nested records are held by value, so a copy of the answer owns its
 * own list.
 */
#include "app/data/models/auth/storage_location_model.h"

StorageLocationModel StorageLocationModel::fromMap(const rec::Json& m)
{
    StorageLocationModel r;
    r.message = rec::text(rec::at(m, "message"));
    // Takes any JSON type without converting it; card is handled the same way. Code that uses
    // either has to check the type first.
    r.status = rec::untyped(rec::at(m, "status"));
    r.isSuccess = rec::boolean(rec::at(m, "isSuccess"), false);
    // Here the member shares the key's unusual spelling, so toString prints it too, whereas
    // ResultModel reads this key into beneficiaryAccountId.
    r.beneficiairyAccountId = rec::text(rec::at(m, "beneficiairyAccountId"));
    r.idTransaction = rec::text(rec::at(m, "idTransaction"));
    r.transactionDate = rec::text(rec::at(m, "transactionDate"));
    r.reference = rec::optText(rec::at(m, "reference"));
    r.serialNumber = rec::optText(rec::at(m, "serialNumber"));
    // The four amounts go through the same reader and stay rec::Number values, not plain doubles;
    // use the same pair of unsignedAmount and rec::json for a new amount.
    r.amountCard = rec::unsignedAmount(rec::at(m, "amountCard"));
    r.balanceAmountCard = rec::unsignedAmount(rec::at(m, "balanceAmountCard"));
    r.storageLocationId = rec::text(rec::at(m, "storageLocationId"));
    r.cardSold = rec::unsignedAmount(rec::at(m, "cardSold"));
    r.resteTransaction = rec::unsignedAmount(rec::at(m, "resteTransaction"));
    r.salesId = rec::text(rec::at(m, "salesId"));
    r.card = rec::untyped(rec::at(m, "card"));
    // The function passed in builds one record from one element. The optional around the vector
    // keeps an answer without a list apart from one with an empty list.
    r.storageLocationBeneficiary =
        rec::optList(rec::at(m, "storagelocationBeneficiary"), &StorageLocationBeneficiaryModel::fromMap);
    return r;
}

rec::Json StorageLocationModel::toMap() const
{
    rec::Json m = rec::Json::object();
    m["message"] = rec::json(message);
    m["status"] = rec::json(status);
    m["isSuccess"] = rec::json(isSuccess);
    m["beneficiairyAccountId"] = rec::json(beneficiairyAccountId);
    m["idTransaction"] = rec::json(idTransaction);
    m["transactionDate"] = rec::json(transactionDate);
    m["reference"] = rec::json(reference);
    m["serialNumber"] = rec::json(serialNumber);
    m["amountCard"] = rec::json(amountCard);
    m["balanceAmountCard"] = rec::json(balanceAmountCard);
    m["storageLocationId"] = rec::json(storageLocationId);
    m["cardSold"] = rec::json(cardSold);
    m["resteTransaction"] = rec::json(resteTransaction);
    m["salesId"] = rec::json(salesId);
    m["card"] = rec::json(card);
    // The key has a small l in "location", unlike the member and unlike "storageLocationId" above.
    // It has to match the key in fromMap letter by letter, or the points of sale would be lost
    // when the written object is read again.
    m["storagelocationBeneficiary"] = rec::json(storageLocationBeneficiary);
    return m;
}

QString StorageLocationModel::toJson() const
{
    return rec::dump(toMap());
}

// Covers the nested list as well. operator== compares that list element by element, so two answers
// with separately built but equal lists can still be equal.
size_t StorageLocationModel::hashCode() const
{
    return rec::hashAll(message, status, isSuccess, beneficiairyAccountId, idTransaction, transactionDate, reference,
                        serialNumber, amountCard, balanceAmountCard, storageLocationId, cardSold, resteTransaction,
                        salesId, card, storageLocationBeneficiary);
}

QString StorageLocationModel::toString() const
{
    // Labels are the member names, so the list appears as "storageLocationBeneficiary" and not
    // under its JSON key; this text cannot stand in for toJson.
    return rec::TextForm("StorageLocationModel")
        .field("message", message)
        .field("status", status)
        .field("isSuccess", isSuccess)
        .field("beneficiairyAccountId", beneficiairyAccountId)
        .field("idTransaction", idTransaction)
        .field("transactionDate", transactionDate)
        .field("reference", reference)
        .field("serialNumber", serialNumber)
        .field("amountCard", amountCard)
        .field("balanceAmountCard", balanceAmountCard)
        .field("storageLocationId", storageLocationId)
        .field("cardSold", cardSold)
        .field("resteTransaction", resteTransaction)
        .field("salesId", salesId)
        .field("card", card)
        .field("storageLocationBeneficiary", storageLocationBeneficiary)
        .str();
}
