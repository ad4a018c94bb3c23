#pragma once

#include "app/data/models/pos/transaction_model.h"
#include "app/data/models/record.h"

#include <QString>

#include <optional>
#include <vector>

// One subscription the merchant sold to a customer: a plan with a period, a price and a payment.
// The untyped fields are kept exactly as read.
class SubscriptionModel {
public:
    QString beneficiarysubscriptionid;
    std::optional<QString> beneficiaryId;
    rec::Number subscriptionId; // the plan's id
    bool isfree = false;
    rec::Json createdBy;
    std::optional<QString> creationDate;
    std::optional<QString> updatedBy;
    std::optional<QString> updateDate;
    QString paymentdate;
    rec::Json billnumber;
    rec::Json paidby;
    std::optional<QString> paymentmethod;
    std::optional<QString> paymentOperator;
    bool isActive = false;
    rec::Number periodeid;
    std::optional<QString> status;
    std::optional<QString> beneficiaryName;
    std::optional<QString> paymentDateString; // formatted by the backend for display
    std::optional<QString> dateSubscript;
    QString subscriptionName; // the plan's name
    std::optional<QString> providerName;
    std::optional<QString> amountString; // formatted by the backend for display
    QString periodeString;
    QString subscriptStatus; // status code
    QString subscriptStatusName;
    rec::Json periodeSelected;
    rec::Number amount;

    static SubscriptionModel fromMap(const rec::Json& map);
    RECORD_READER(SubscriptionModel::fromMap(json))
    rec::Json toMap() const;
    QString toJson() const;

    bool operator==(const SubscriptionModel& other) const = default;
    size_t hashCode() const;
    QString toString() const;
};

// A subscription payment as the subscription sales lists give it: the payment transaction, read
// from the whole object, and the subscriptions it paid, under "beneficiarySubscriptionMds".
class SubscriptionHistoryModel {
public:
    TransactionModel transaction;
    std::vector<SubscriptionModel> subscriptions;

    // A missing or null "beneficiarySubscriptionMds" gives no subscriptions; any other kind than
    // an array of objects fails the read.
    static SubscriptionHistoryModel fromMap(const rec::Json& map);
    RECORD_READER(SubscriptionHistoryModel::fromMap(json))
    // The transaction's keys at the top level, then "beneficiarySubscriptionMds" (which replaces
    // a transaction key of that name).
    rec::Json toMap() const;
    QString toJson() const;

    bool operator==(const SubscriptionHistoryModel& other) const = default;
    size_t hashCode() const;
    QString toString() const;
};
