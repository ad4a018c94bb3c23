/*
 * Converts a sale answer between JSON and a typed record, and gives that record its hash and text
 * form. JSON text is first parsed into an object, then read field by field, and the first value
 * that fails a check leaves as an exception, so no half-filled record is returned. The reader, the
 * writer, the hash and the text form each list the fields by hand, so a new field has to be added
 * to all four.
 */
#include "app/data/models/pos/transaction_response_model.h"

using rec::at;
using rec::optText;
using rec::requiredKey;

TransactionResponseModel TransactionResponseModel::fromMap(const rec::Json& m)
{
    TransactionResponseModel r;
    // The one text field that accepts another kind: a number 12 becomes "12", and a missing or
    // null message becomes empty text.
    r.message = rec::normalizeMessageText(at(m, "message"));
    r.status = optText(at(m, "status"));
    // boolean() alone would read a missing key as false, a failed sale; requiredKey() throws
    // first.
    r.isSuccess = rec::boolean(requiredKey(at(m, "isSuccess")));
    r.beneficiairyAccountId = optText(at(m, "beneficiairyAccountId"));
    r.idTransaction = optText(at(m, "idTransaction"));
    r.transactionDate = rec::requiredText(at(m, "transactionDate"));
    r.reference = optText(at(m, "reference"));
    r.serialNumber = optText(at(m, "serialNumber"));
    r.amountCard = rec::optUnsignedAmount(at(m, "amountCard"));
    r.balanceAmountCard = rec::optUnsignedAmount(at(m, "balanceAmountCard"));
    r.storageLocationId = optText(at(m, "storageLocationId"));
    r.cardSold = rec::optUnsignedAmount(at(m, "cardSold"));
    // Without requiredKey() a missing remainder would become 0, which reads as a sale fully paid.
    r.resteTransaction = rec::unsignedAmount(requiredKey(at(m, "resteTransaction")));
    r.salesId = rec::requiredText(at(m, "salesId"));
    r.card = rec::untyped(at(m, "card"));
    r.storagelocationBeneficiary = optText(at(m, "storagelocationBeneficiary"));
    r.taxes = rec::untyped(at(m, "taxes"));
    // Absent stays absent, another kind than an object throws, and an error inside the nested
    // record fails this one too.
    r.saleHistoryDetail = rec::nested(at(m, "saleHistoryDetail"), SaleHistoryModel::fromMap);
    return r;
}

TransactionResponseModel TransactionResponseModel::fromJson(const QString& text)
{
    return fromMap(rec::parseObject(text));
}

rec::Json TransactionResponseModel::toMap() const
{
    // The JSON type keeps insertion order, so these assignments fix the key order of the text.
    // Absent fields are written as null, not left out.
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
    m["storagelocationBeneficiary"] = rec::json(storagelocationBeneficiary);
    m["taxes"] = rec::json(taxes);
    m["saleHistoryDetail"] = rec::json(saleHistoryDetail);
    return m;
}

QString TransactionResponseModel::toJson() const
{
    return rec::dump(toMap());
}

size_t TransactionResponseModel::hashCode() const
{
    // Numbers hash by value, in step with operator==: records differing only in 1 against 1.0 are
    // equal and hash alike.
    return rec::hashAll(message, status, isSuccess, beneficiairyAccountId, idTransaction, transactionDate, reference,
                        serialNumber, amountCard, balanceAmountCard, storageLocationId, cardSold, resteTransaction,
                        salesId, card, storagelocationBeneficiary, taxes, saleHistoryDetail);
}

QString TransactionResponseModel::toString() const
{
    return rec::TextForm("TransactionResponseModel")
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
        .field("storagelocationBeneficiary", storagelocationBeneficiary)
        .field("taxes", taxes)
        .field("saleHistoryDetail", saleHistoryDetail)
        .str();
}
