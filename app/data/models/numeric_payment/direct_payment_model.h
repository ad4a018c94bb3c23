#pragma once

#include "app/data/models/record.h"
#include "app/utils/enums.h"

#include <QString>

#include <optional>

// The payment part of a sale request or a ticket sale: its map is laid over the request's map to
// form the body sent to the backend, and it is stored with a cash sale queued offline. The writer
// gives the phone number also under "Number" and the one-time code also under "CodeOtp", and
// drops every unset entry (an empty text stays).
class DirectPaymentModel {
public:
    std::optional<QString> reference;
    std::optional<qint64> serviceProviderId; // 1 for a bank card
    std::optional<QString> operatorName;     // key "Operator"
    std::optional<QString> transactionPhoneNumber;
    std::optional<PaidMode> paidMode; // written as its integer code; sale flows clear it
    rec::Json statusCode;             // as read; null when none
    std::optional<QString> codeOtp;

    // Fails only when "codeOtp" holds something other than text.
    static DirectPaymentModel fromMap(const rec::Json& map);
    RECORD_READER(DirectPaymentModel::fromMap(json))

    rec::Json toMap() const;
    QString toJson() const;

    bool operator==(const DirectPaymentModel& other) const = default;
    size_t hashCode() const;
    QString toString() const;
};
