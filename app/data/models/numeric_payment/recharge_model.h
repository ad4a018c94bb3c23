#pragma once

#include "app/data/models/record.h"

#include <QString>

#include <tuple>

// What the bank-card payment form collects. The amount is text and is written under
// "short_name", as the payment service expects. The text form never shows the account key or
// the site id.
class RechargeModel {
public:
    QString number;                       // always empty
    QString amount;                       // the amount to pay, as text
    QString method = "CARTE BANCAIRE";
    QString customerName;
    QString customerSurname;
    QString customerCity;
    QString customerEmail;
    QString customerAddress;
    QString customerZipCode;
    rec::Json apikey;
    rec::Json customerCountry;
    rec::Json siteId;
    rec::Json serviceProviderId;
    rec::Json isTranferMoney = false;
    rec::Json isSupported;
    rec::Json transferFees;
    rec::Json toOperatorId;
    rec::Json toOperator;
    rec::Json toNumber;
    rec::Json fromOperatorId;
    rec::Json fromOperator;

    rec::Json toMap() const;
    QString toJson() const;

    // Compares the amount and the customer's details.
    bool operator==(const RechargeModel& other) const;
    size_t hashCode() const;
    QString toString() const;

private:
    auto compared() const
    {
        return std::tie(amount, customerName, customerSurname, customerCity, customerEmail, customerAddress,
                        customerZipCode);
    }
};
