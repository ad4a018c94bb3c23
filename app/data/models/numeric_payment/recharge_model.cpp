/*
 * Turns the card payment form's values into a JSON object, into JSON text, and into a readable
 * text form, and gives equality and hashing. toJson dumps what toMap builds, so a change to a key
 * there reaches both. Equality and the hash both work from the tuple that compared() returns,
 * which keeps them in step. Nothing here checks or alters a value.
 */
#include "app/data/models/numeric_payment/recharge_model.h"

rec::Json RechargeModel::toMap() const
{
    rec::Json m = rec::Json::object();
    m["number"] = rec::json(number);
    // No "amount" key is written, so a reader of this map finds the amount only here.
    m["short_name"] = rec::json(amount);
    m["method"] = rec::json(method);
    m["customer_name"] = rec::json(customerName);
    m["customer_surname"] = rec::json(customerSurname);
    m["customer_city"] = rec::json(customerCity);
    m["customer_email"] = rec::json(customerEmail);
    m["customer_address"] = rec::json(customerAddress);
    m["customer_zip_code"] = rec::json(customerZipCode);
    // The map carries apikey and siteId, which toString leaves out, so the two outputs are not
    // interchangeable.
    m["apikey"] = rec::json(apikey);
    m["site_id"] = rec::json(siteId);
    m["customer_country"] = rec::json(customerCountry);
    m["service_provider_id"] = rec::json(serviceProviderId);
    m["isTranferMoney"] = rec::json(isTranferMoney);
    m["isSupported"] = rec::json(isSupported);
    m["transferFees"] = rec::json(transferFees);
    m["toOperatorId"] = rec::json(toOperatorId);
    m["toOperator"] = rec::json(toOperator);
    m["toNumber"] = rec::json(toNumber);
    m["fromOperator"] = rec::json(fromOperator);
    m["fromOperatorId"] = rec::json(fromOperatorId);
    return m;
}

QString RechargeModel::toJson() const
{
    return rec::dump(toMap());
}

// Two models that differ only in method, apikey or the transfer fields are equal, because
// compared() holds none of these.
bool RechargeModel::operator==(const RechargeModel& other) const
{
    return compared() == other.compared();
}

size_t RechargeModel::hashCode() const
{
    // std::apply spreads the tuple into separate arguments for hashAll. A field added to
    // compared() therefore enters the hash with no change here.
    return std::apply([](const auto&... field) { return rec::hashAll(field...); }, compared());
}

QString RechargeModel::toString() const
{
    return rec::TextForm("RechargeModel")
        .field("number", number)
        .field("amount", amount)
        .field("method", method)
        .field("customerName", customerName)
        .field("customerSurname", customerSurname)
        .field("customerCity", customerCity)
        .field("customerEmail", customerEmail)
        .field("customerAddress", customerAddress)
        .field("customerZipCode", customerZipCode)
        .field("customerCountry", customerCountry)
        .field("serviceProviderId", serviceProviderId)
        .field("isTranferMoney", isTranferMoney)
        .field("isSupported", isSupported)
        .field("transferFees", transferFees)
        .field("toOperatorId", toOperatorId)
        .field("toOperator", toOperator)
        .field("toNumber", toNumber)
        .field("fromOperatorId", fromOperatorId)
        .field("fromOperator", fromOperator)
        .str();
}
