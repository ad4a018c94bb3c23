#pragma once

#include "app/data/models/pos/sale_history_model.h"
#include "app/data/models/record.h"

#include <QString>

#include <optional>

// The backend's answer to creating a sale (or paying towards one), cancelling a sale and searching
// a sale by reference. Unlike the history records it reads each field under one key and insists
// on its kind: a value of another kind, or a missing isSuccess, transactionDate, resteTransaction
// or salesId, fails the whole read. Built field by field for outcomes that did not come from the
// backend (queued cash sales, proformas, a cancel without a usable answer).
class TransactionResponseModel {
public:
    QString message; // repaired when its accents arrived as two characters; trimmed
    std::optional<QString> status;
    bool isSuccess = false;
    std::optional<QString> beneficiairyAccountId; // spelt as the backend sends it
    std::optional<QString> idTransaction;
    QString transactionDate; // as delivered, not parsed
    std::optional<QString> reference;
    std::optional<QString> serialNumber;
    std::optional<rec::Number> amountCard;
    std::optional<rec::Number> balanceAmountCard;
    std::optional<QString> storageLocationId;
    std::optional<rec::Number> cardSold;
    rec::Number resteTransaction; // still to be paid on the sale
    QString salesId;
    rec::Json card; // as delivered; null when none
    std::optional<QString> storagelocationBeneficiary;
    rec::Json taxes; // as delivered; null when none
    std::optional<SaleHistoryModel> saleHistoryDetail;

    static TransactionResponseModel fromMap(const rec::Json& map);
    RECORD_READER(TransactionResponseModel::fromMap(json))
    static TransactionResponseModel fromJson(const QString& text);
    RECORD_READER(TransactionResponseModel::fromJson(text))

    rec::Json toMap() const;
    QString toJson() const;

    bool operator==(const TransactionResponseModel& other) const = default;
    size_t hashCode() const;
    QString toString() const;
};
