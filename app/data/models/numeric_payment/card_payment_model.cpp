/*
 * Turns the filled-in card form and the merchant account into one payment request, then gives that
 * request as a JSON body, as readable text and as a value that can be compared and hashed.
 * fromRecharge checks the amount and makes the transaction id; copyWith and the writers take the
 * fields as they stand. Equality and hash both go through compared(), so a field added to that
 * tuple counts in both.
 */
#include "app/data/models/numeric_payment/card_payment_model.h"

#include "app/utils/globals.h"
#include "app/utils/time_uuid.h"
#include "app/data/signed_in_session.h"

CardPaymentModel CardPaymentModel::fromRecharge(const RechargeModel& recharge, const CardCheckoutAccount& account)
{
    bool whole = false;
    // The whole text must be a base 10 integer: "0500" gives 500, while "12.5", "0x10" and an
    // empty text leave `whole` false. A failed conversion returns 0, so only the flag tells a bad
    // text from a real 0.
    const qint64 amount = recharge.amount.toLongLong(&whole, 10);
    if (!whole)
        throw rec::FormatError("the card payment amount is not a whole number");

    // Fields not set below keep the defaults of the class, such as currency "XOF" and country
    // "TG".
    CardPaymentModel p;
    p.apikey = account.apiKey;
    p.site_id = account.siteId;
    // Made anew at each call, so two requests built from the same recharge are two transactions
    // and compare unequal.
    p.transaction_id = newTimeUuid();
    p.amount = amount;
    // Without a signed-in record the number stays unset; the test must come before the telephone
    // is read through the pointer.
    p.customer_phone_number = signedInRecord() ? signedInRecord()->telephone : std::nullopt;
    p.customer_name = recharge.customerName;
    p.customer_surname = recharge.customerSurname;
    p.customer_city = recharge.customerCity;
    p.customer_email = recharge.customerEmail;
    p.customer_address = recharge.customerAddress;
    return p;
}

CardPaymentModel CardPaymentModel::copyWith(std::optional<QString> newCustomerEmail) const
{
    // The copy keeps the transaction id, so it still stands for the same transaction, yet a
    // different address makes it unequal to the original.
    CardPaymentModel copy = *this;
    rec::replaceIfGiven(copy.customer_email, newCustomerEmail);
    return copy;
}

rec::Json CardPaymentModel::toMap() const
{
    // Keys are set whether or not the field has a value, and none is dropped afterwards.
    rec::Json m = rec::Json::object();
    m["apikey"] = rec::json(apikey);
    m["site_id"] = rec::json(site_id);
    m["transaction_id"] = rec::json(transaction_id);
    m["amount"] = rec::json(amount);
    m["currency"] = rec::json(currency);
    m["description"] = rec::json(description);
    m["channels"] = rec::json(channels);
    m["customer_phone_number"] = rec::json(customer_phone_number);
    m["lock_phone_number"] = rec::json(lock_phone_number);
    m["customer_name"] = rec::json(customer_name);
    m["customer_city"] = rec::json(customer_city);
    m["customer_email"] = rec::json(customer_email);
    m["customer_address"] = rec::json(customer_address);
    m["customer_country"] = rec::json(customer_country);
    m["customer_zip_code"] = rec::json(customer_zip_code);
    m["customer_surname"] = rec::json(customer_surname);
    m["isMobileMoney"] = rec::json(isMobileMoney);
    return m;
}

QString CardPaymentModel::toJson() const
{
    return rec::dump(toMap());
}

bool CardPaymentModel::operator==(const CardPaymentModel& other) const
{
    return compared() == other.compared();
}

size_t CardPaymentModel::hashCode() const
{
    // Unpacks the tuple that operator== compares into separate arguments, so equal requests hash
    // alike.
    return std::apply([](const auto&... field) { return rec::hashAll(field...); }, compared());
}

QString CardPaymentModel::toString() const
{
    return rec::TextForm("PaiementByCard")
        .field("transaction_id", transaction_id)
        .field("currency", currency)
        .field("amount", amount)
        .field("description", description)
        .field("channels", channels)
        .field("customer_phone_number", customer_phone_number)
        .field("lock_phone_number", lock_phone_number)
        .field("customer_country", customer_country)
        .field("customer_name", customer_name)
        .field("customer_surname", customer_surname)
        .field("customer_city", customer_city)
        .field("customer_email", customer_email)
        .field("customer_address", customer_address)
        .field("customer_zip_code", customer_zip_code)
        .field("isMobileMoney", isMobileMoney)
        .str();
}
