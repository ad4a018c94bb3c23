#pragma once

#include "app/data/models/record.h"

#include <QString>

#include <optional>
#include <tuple>

// One mobile-money operator offered by the payment-provider hub for the current country. The
// image address is read from "image" and written under "img". Two operators are the same when
// they agree on everything but the one-time-code rules and the site id.
class OperatorModel {
public:
    std::optional<qint64> id;
    std::optional<QString> name;
    std::optional<QString> code;
    std::optional<qint64> serviceProviderId;
    rec::Json serviceProvider; // as read; null when none
    std::optional<bool> active;
    std::optional<QString> img;
    std::optional<QString> operatorName; // key "operator"
    std::optional<QString> countryCode;
    std::optional<QString> instructions;
    qint64 otpLength = 0;
    bool otpRequired = false;
    std::optional<qint64> siteId;

    // Fails when "otpLength" is not an integer, "otpRequired" not a boolean, or another key holds
    // a value of the wrong kind.
    static OperatorModel fromMap(const rec::Json& map);
    RECORD_READER(OperatorModel::fromMap(json))

    rec::Json toMap() const;
    QString toJson() const;

    bool operator==(const OperatorModel& other) const;
    size_t hashCode() const;
    QString toString() const;

private:
    auto compared() const
    {
        return std::tie(id, name, code, serviceProviderId, serviceProvider, active, img, operatorName, countryCode);
    }
};
