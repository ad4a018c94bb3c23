#pragma once

#include "app/data/models/record.h"

#include <QString>

#include <optional>

// The card-checkout service's reply to a payment request. The status code comes from "code",
// else from "statusCode".
class PaymentResponseModel {
public:
    std::optional<bool> success;
    std::optional<QString> ourReference;
    std::optional<QString> message;
    std::optional<QString> statusCode;

    // Fails when "success" is not a boolean or a text key holds another kind.
    static PaymentResponseModel fromMap(const rec::Json& map);
    RECORD_READER(PaymentResponseModel::fromMap(json))

    // The same reply with another success flag; unset keeps the current one.
    PaymentResponseModel copyWith(std::optional<bool> newSuccess) const;

    bool operator==(const PaymentResponseModel& other) const = default;
    QString toString() const;
};
