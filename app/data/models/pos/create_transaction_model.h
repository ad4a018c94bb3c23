#pragma once

#include "app/data/models/pos/sale_product.h"
#include "app/data/models/record.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <tuple>
#include <vector>

// The sale request: what creates a sale or pays towards one. Also the stored form of a cash sale
// queued while offline, and the input of a receipt layout. Written under the backend's own keys;
// the writer drops every unset entry and every empty text, so "Amount", "SalesProducts",
// "TaxeCodes", "IsGift" and "IsOffline" are always there. The reader takes back what the writer
// wrote (a dropped empty text reads as the empty text).
class CreateTransactionModel {
public:
    QString beneficiaryId;       // the merchant, from the session
    QString transactionTypeCode; // "01" operator push, "03" paid at the counter, "04" loyalty card
    double amount = 0;           // paid by this request; always written as a real
    QString reference;           // empty online; a queued sale's offline reference
    QString method;              // "Cash", "MobileMoney", ...
    std::optional<QString> paymentReference;
    std::optional<QString> number;
    std::optional<QString> provider;
    std::optional<QString> otp;
    std::optional<bool> tessalyByRetail;
    std::optional<QString> loyaltyCardReference;
    std::optional<QString> loyaltyCardId;
    std::optional<QString> salesId; // the sale a payment of the rest is for; a queued sale's own id
    QString storageLocationId;      // the user's point of sale, from the session
    std::optional<QString> customerId;
    std::vector<SaleProduct> salesProducts;
    QStringList taxeCodes;
    bool isGift = false;
    bool isOffline = false;
    std::optional<QString> referenceTicket;
    std::optional<QString> transactiondate; // when a queued sale was made (ISO-8601 local time)

    // Fails when "Amount" is missing or not a JSON real, or a value has the wrong kind.
    static CreateTransactionModel fromMap(const rec::Json& map);
    RECORD_READER(CreateTransactionModel::fromMap(json))

    rec::Json toMap() const;
    QString toJson() const;

    // An unset member keeps the current value.
    struct Changes {
        std::optional<double> amount;
        std::optional<bool> isOffline;
        std::optional<QString> reference;
        std::optional<QString> referenceTicket;
        std::optional<QString> salesId;
        std::optional<std::vector<SaleProduct>> salesProducts;
        std::optional<QString> transactiondate;
    };
    CreateTransactionModel copyWith(const Changes& changes) const;

    // Every field but transactiondate.
    bool operator==(const CreateTransactionModel& other) const;
    size_t hashCode() const;
    QString toString() const;

private:
    auto compared() const
    {
        return std::tie(beneficiaryId, transactionTypeCode, amount, reference, method, paymentReference, number,
                        provider, otp, tessalyByRetail, loyaltyCardReference, loyaltyCardId, salesId,
                        storageLocationId, customerId, salesProducts, taxeCodes, isGift, isOffline, referenceTicket);
    }
};
