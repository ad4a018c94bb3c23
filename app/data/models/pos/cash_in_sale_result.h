#pragma once

#include "app/data/models/record.h"

#include <QDateTime>
#include <QString>

#include <optional>

// The answer to cashing in a recorded sale at the cashier desk, with the figures printed on the
// cash-in receipt. Lenient: only text that is not JSON fails; anything else gives defaults.
class CashInSaleResult {
public:
    bool isSuccess = false; // only a JSON true counts
    QString message;
    std::optional<QString> saleId;
    std::optional<QString> saleReference;
    std::optional<QDateTime> cashedInDate;
    std::optional<QString> sellerName;
    std::optional<QString> cashierName;
    rec::Number totalAmount;
    rec::Number paidAmount;
    rec::Number remainingAmount;

    // The whole response text: {"isSuccess", "message", "data": {the sale's figures}}.
    static CashInSaleResult fromResponse(const QString& text);
    RECORD_READER(CashInSaleResult::fromResponse(text))
};
