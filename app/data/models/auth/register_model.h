#pragma once

#include "app/data/models/record.h"

#include <QString>

#include <optional>

// The body of the merchant sign-up request, filled by the sign-up screen. Writer only.
class RegisterModel {
public:
    QString address;
    QString name;
    QString mob1; // the mobile number
    QString email1;
    std::optional<QString> beneficiaryCategoryCode; // written only when a category was chosen
    QString desiredCountryIsoCode;
    QString defaultCountryIsoCode;
    // Device facts, each written only when known.
    std::optional<QString> deviceModelCode;
    std::optional<QString> serialNumber;
    std::optional<QString> emei;
    std::optional<QString> androidVersion; // the operating-system version
    // Never set by the application; sent as null.
    std::optional<double> locationLong;
    std::optional<double> locationLat;

    rec::Json toMap() const;
    // The request body.
    QString toJson() const;
};
