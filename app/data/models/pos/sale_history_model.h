#pragma once

#include "app/data/models/pos/customer_model.h"
#include "app/data/models/pos/sold_product_model.h"
#include "app/data/models/pos/transaction_model.h"
#include "app/data/models/record.h"

#include <QString>

#include <optional>
#include <vector>

// One recorded sale as the backend reports it (sales reports, sale by id, the sale inside a sale
// outcome, the cache of today's sales). The most tolerant reader of the application: each field
// is taken from the first of its keys that the map holds (camelCase, PascalCase, older names; a
// null there stops the search), numbers may arrive as numeric text, and the three amounts that
// the backend leaves out are completed from the lines and the payments. A positive amount that
// the backend sends is never replaced. An amount that cannot be one (below zero, beyond the shared
// bound, text that is not a number), here or in a line or a payment, makes the sale unreadable:
// a report that holds one fails whole rather than showing a sale at 0.
class SaleHistoryModel {
public:
    QString saleId;
    QString reference;
    QString date; // as delivered, not parsed
    rec::Number totalAmount;
    rec::Number totalPaid;
    rec::Number remainingAmount;
    rec::Number userlocationLng;
    rec::Number userlocationLat;
    rec::Number storagelocationLng;
    rec::Number storagelocationLat;
    QString status;
    QString statusCode; // "01" validated, "02" cancelled, "03" pending, "04" failed, "OFFLINE" queued
    std::optional<CustomerModel> customer;
    rec::Json saleStatusHistory; // as delivered, never interpreted; null when none
    QString referenceTicket;
    bool isDeliveryTakeAway = false;
    bool isFullyPaid = false;
    bool isGift = false;
    std::vector<SoldProductModel> salesProducts;
    std::vector<TransactionModel> beneficiaryTransactions;
    std::optional<bool> isCashedIn; // none: not reported; only false marks a sale awaiting cash-in
    std::optional<QString> sellerName;

    // Fails only when the customer is neither null nor a valid customer map.
    static SaleHistoryModel fromMap(const rec::Json& map);
    RECORD_READER(SaleHistoryModel::fromMap(json))
    // Fails as fromMap, and when the text is not JSON of an object (rec::FormatError).
    static SaleHistoryModel fromJson(const QString& text);
    RECORD_READER(SaleHistoryModel::fromJson(text))

    rec::Json toMap() const;
    QString toJson() const;

    // The fields a sale changes after it is read; an unset member keeps the current value. The
    // amounts are not completed again.
    struct Changes {
        std::optional<std::vector<TransactionModel>> beneficiaryTransactions;
        std::optional<QString> date;
        std::optional<bool> isFullyPaid;
        std::optional<QString> reference;
        std::optional<QString> referenceTicket;
        std::optional<rec::Number> remainingAmount;
        std::optional<QString> saleId;
        std::optional<std::vector<SoldProductModel>> salesProducts;
        std::optional<QString> status;
        std::optional<QString> statusCode;
        std::optional<rec::Number> totalPaid;
    };
    SaleHistoryModel copyWith(const Changes& changes) const;

    bool operator==(const SaleHistoryModel& other) const = default;
    size_t hashCode() const;
    QString toString() const;

private:
    void completeAmounts();
};
