#pragma once

#include "app/data/models/record.h"

#include <QString>

#include <optional>
#include <vector>

// A cash-register session as the backend returns it for the device's current session and when
// a session is opened. Fields never change after reading.
class CashRegisterSessionModel {
public:
    QString id;
    std::optional<QString> beneficiaryId;
    std::optional<QString> beneficiaryUserAccountId; // the seller's account
    std::optional<QString> deviceId;
    std::optional<QString> storageLocationId;
    rec::Number openingAmount;
    QString openingDate; // as the backend wrote it
    QString status;      // "Open" while the session is open
    bool isAutomatic = false;
    std::optional<QString> notes;

    static CashRegisterSessionModel fromMap(const rec::Json& map);
    RECORD_READER(CashRegisterSessionModel::fromMap(json))
    rec::Json toMap() const;
    QString toJson() const;

    // Exactly the status "Open" (case included) counts as open.
    bool isOpen() const;
};

// The backend's summary of a session when it is closed: expected and counted cash and the
// totals by means of payment. Amounts are kept as given; nothing is computed here.
class CashRegisterSessionSummaryModel {
public:
    QString sessionId;
    std::optional<QString> deviceId;
    std::optional<QString> deviceName;
    std::optional<QString> cashierName;
    QString openingDate;
    std::optional<QString> closingDate;
    QString status;
    rec::Number openingAmount;
    std::optional<rec::Number> closingAmount; // absent while nothing was counted
    rec::Number expectedAmount;
    rec::Number difference;
    rec::Number totalSalesCash;
    rec::Number totalSalesMobileMoney;
    rec::Number totalSalesCard;
    rec::Number totalSales;
    rec::Number totalRefunds;
    rec::Number totalDeposits;
    rec::Number totalWithdrawals;
    std::vector<rec::Json> financeTransactions; // each object kept as read

    static CashRegisterSessionSummaryModel fromMap(const rec::Json& map);
    RECORD_READER(CashRegisterSessionSummaryModel::fromMap(json))
    rec::Json toMap() const;
    QString toJson() const;
};
