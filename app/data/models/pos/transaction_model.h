#pragma once

#include "app/data/models/record.h"

#include <QString>

#include <optional>

// One payment transaction as the backend reports it: a payment of a recorded sale, an item of the
// cash-in lists, the payment part of a subscription sale. The reader is lenient: each field is
// taken from the first of its keys that the map holds (a null there stops the search), any value
// becomes its text form and amounts may arrive as numeric text, so a payment of odd kinds never
// fails the sale that holds it. Only an amount that cannot be one (below zero, beyond the shared
// bound, not a number) fails it (rec::TypeError): the sale is then unreadable rather than wrong. Every field is written under its first key, so a written map reads back
// into an equal record.
class TransactionModel {
public:
    QString beneficiaryTransactionId;
    std::optional<QString> beneficiaryIdString;
    std::optional<QString> beneficiaryName;
    std::optional<QString> storagelocationName;
    std::optional<QString> beneficiaryId;
    QString transactiondate; // as delivered, not parsed
    rec::Number amount;
    std::optional<QString> amountString;
    rec::Number reversalAmount;
    std::optional<QString> reversalAmountString;
    std::optional<QString> transactiontypecode;
    std::optional<QString> transactiontypename;
    std::optional<QString> reversalStatus;
    std::optional<QString> reversalStatusDisplay;
    std::optional<QString> checksum;
    QString transactionstatus; // "02" marks a cancelled payment
    std::optional<QString> referenceticket;
    std::optional<QString> transactionstatusString;
    std::optional<QString> transactiondateString;
    std::optional<QString> fullDateTransaction;
    std::optional<QString> reference;
    std::optional<QString> beneficiaryUserAccountId;
    QString method;
    QString number;
    std::optional<QString> heure;
    std::optional<QString> provider;
    std::optional<QString> providerReference;
    std::optional<QString> methodString;
    std::optional<QString> operatorName; // key "operator"
    std::optional<QString> customerid;
    std::optional<QString> otp;
    rec::Number feesRate;

    // Fails only on an amount that cannot be one.
    static TransactionModel fromMap(const rec::Json& map);
    RECORD_READER(TransactionModel::fromMap(json))

    rec::Json toMap() const;
    QString toJson() const;

    // The final references of a payment; an unset member keeps the current value.
    struct Changes {
        std::optional<QString> reference;
        std::optional<QString> referenceticket;
    };
    TransactionModel copyWith(const Changes& changes) const;

    bool operator==(const TransactionModel& other) const = default;
    size_t hashCode() const;
    QString toString() const;
};
