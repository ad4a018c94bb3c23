#pragma once

#include "app/data/models/numeric_payment/recharge_model.h"
#include "app/data/models/record.h"

#include <QString>

#include <optional>
#include <tuple>

// The merchant-wide account at the card-checkout service. Both values are settings of the
// deployment, never written in the source; neither is ever logged or shown.
struct CardCheckoutAccount {
    QString apiKey;
    qint64 siteId = 0;
};

// The payment request sent to the card-checkout service, built from what the card form collected.
// Its JSON text carries the account key (the service requires it in the body), so it is only ever
// sent, never logged; the text form leaves the key and the site id out.
class CardPaymentModel {
public:
    QString apikey;
    qint64 site_id = 0;
    QString transaction_id; // a fresh time-based UUID
    QString currency = "XOF";
    qint64 amount = 0;
    QString description = "Paiement TESSALY";
    QString channels = "CREDIT_CARD";
    std::optional<QString> customer_phone_number; // the signed-in session's telephone
    bool lock_phone_number = false;
    QString customer_country = "TG";
    QString customer_name;
    QString customer_surname;
    QString customer_city;
    QString customer_email;
    QString customer_address;
    QString customer_zip_code = "228";
    bool isMobileMoney = false;

    // Fails (rec::FormatError) when the recharge's amount is not a whole number of francs.
    static CardPaymentModel fromRecharge(const RechargeModel& recharge, const CardCheckoutAccount& account);

    // The same request for another e-mail address; unset keeps the current one.
    CardPaymentModel copyWith(std::optional<QString> newCustomerEmail) const;

    rec::Json toMap() const;
    QString toJson() const;

    // Compares the transaction, the amount and the customer's details.
    bool operator==(const CardPaymentModel& other) const;
    size_t hashCode() const;
    QString toString() const;

private:
    auto compared() const
    {
        return std::tie(transaction_id, amount, customer_phone_number, customer_name, customer_surname, customer_city,
                        customer_email, customer_address);
    }
};
