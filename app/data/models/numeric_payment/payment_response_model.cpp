/*
 * Reads the checkout service's reply into optional fields, so a reply lacking some of them is
 * still accepted.
 */
#include "app/data/models/numeric_payment/payment_response_model.h"

PaymentResponseModel PaymentResponseModel::fromMap(const rec::Json& m)
{
    PaymentResponseModel r;
    r.success = rec::optBool(rec::at(m, "success"));
    r.ourReference = rec::optText(rec::at(m, "ourReference"));
    r.message = rec::optText(rec::at(m, "message"));
    // Read strictly as text: a numeric code such as 201 makes the whole read fail.
    r.statusCode = rec::optText(rec::fallback(m, {"code", "statusCode"}));
    return r;
}

PaymentResponseModel PaymentResponseModel::copyWith(std::optional<bool> newSuccess) const
{
    PaymentResponseModel copy = *this;
    // An unset argument changes nothing, so this cannot clear a flag already set.
    rec::replaceIfGiven(copy.success, newSuccess);
    return copy;
}

QString PaymentResponseModel::toString() const
{
    return rec::TextForm("PaiementApiResponse")
        .field("success", success)
        .field("ourReference", ourReference)
        .field("message", message)
        .field("statusCode", statusCode)
        .str();
}
