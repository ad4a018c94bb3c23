#pragma once

#include "app/data/models/record.h"

#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

// One sale waiting for cash-in, as the cashier desk lists them. Lenient: irregular values give
// defaults.
class CashierSaleItem {
public:
    QString saleId;
    std::optional<QString> saleReference;
    std::optional<QDateTime> date;
    rec::Number totalAmount;
    std::optional<QString> sellerName;
    bool isCashedIn = false; // only a JSON true counts
    std::optional<QDateTime> cashedInDate;
    std::optional<QString> cashierName;

    static CashierSaleItem fromMap(const rec::Json& map);
    RECORD_READER(CashierSaleItem::fromMap(json))
    // The elements of a JSON array, in order. Anything but an array (an object, null) is no list
    // and fails the read, as does an element that is not an object or does not read: a reply
    // that is not the list is never told as "no sale to cash in".
    static std::vector<CashierSaleItem> listFromResponse(const QString& text);
    RECORD_READER(CashierSaleItem::listFromResponse(text))
};
