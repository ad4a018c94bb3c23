/*
 * Reads the payment part of a sale from a loosely typed map and writes it back under the backend's
 * keys. The helpers at the top turn numbers or text into integers and payment modes, giving no
 * value instead of failing when the text does not fit. fromMap relies on them, while toMap and
 * hashCode share the step from a mode back to its integer code.
 */
#include "app/data/models/numeric_payment/direct_payment_model.h"

#include <stdexcept>

using rec::anyText;
using rec::at;

namespace {

// Spaces around the digits are allowed: " 12 " gives 12, while "1.5", an empty text or a number
// beyond 64 bits gives none.
std::optional<qint64> decimalInteger(const std::optional<QString>& text)
{
    if (!text)
        return std::nullopt;
    bool ok = false;
    const qint64 value = text->trimmed().toLongLong(&ok, 10);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

// A number truncated; anything else by its text.
std::optional<qint64> providerId(const rec::Value& v)
{
    // Absence is tested first because v.json is dereferenced next. The number 1.9 gives 1 here,
    // but the text "1.9" goes to decimalInteger and gives none.
    if (!v.absent() && v.json->is_number())
        return rec::truncInt(v);
    return decimalInteger(anyText(v));
}

// The mode whose code the value's text gives; none for text that is no integer or an unknown code.
std::optional<PaidMode> paidModeOf(const rec::Value& v)
{
    const std::optional<qint64> code = decimalInteger(anyText(v));
    if (!code)
        return std::nullopt;
    // paidModeFromValue throws on a code it does not know; catching that here leaves the mode
    // unset, so the rest of the record can still be read.
    try {
        return paidModeFromValue(*code);
    } catch (const std::invalid_argument&) {
        return std::nullopt;
    }
}

std::optional<int> paidModeCode(const std::optional<PaidMode>& mode)
{
    return mode ? std::optional<int>(paidModeValue(*mode)) : std::nullopt;
}

} // namespace

DirectPaymentModel DirectPaymentModel::fromMap(const rec::Json& m)
{
    DirectPaymentModel p;
    p.reference = anyText(at(m, "Reference"));
    p.serviceProviderId = providerId(at(m, "ServiceProviderId"));
    p.operatorName = anyText(at(m, "Operator"));
    p.transactionPhoneNumber = anyText(at(m, "TransactionPhoneNumber"));
    p.paidMode = paidModeOf(at(m, "PaidMode"));
    // Kept as raw JSON, with no conversion to a fixed type.
    p.statusCode = rec::untyped(at(m, "StatusCode"));
    p.codeOtp = rec::optText(at(m, "codeOtp"));
    return p;
}

rec::Json DirectPaymentModel::toMap() const
{
    rec::Json m = rec::Json::object();
    m["Reference"] = rec::json(reference);
    m["ServiceProviderId"] = rec::json(serviceProviderId);
    m["Operator"] = rec::json(operatorName);
    m["TransactionPhoneNumber"] = rec::json(transactionPhoneNumber);
    // Written for the reader of the body only: fromMap takes the phone number from
    // "TransactionPhoneNumber" and the code from "codeOtp", and ignores both second spellings.
    m["Number"] = rec::json(transactionPhoneNumber);
    m["StatusCode"] = rec::json(statusCode);
    m["codeOtp"] = rec::json(codeOtp);
    m["CodeOtp"] = rec::json(codeOtp);
    m["PaidMode"] = rec::json(paidModeCode(paidMode));
    // Must come after the last assignment, or an entry set later would stay in the map while
    // unset.
    rec::dropAbsent(m);
    return m;
}

QString DirectPaymentModel::toJson() const
{
    return rec::dump(toMap());
}

size_t DirectPaymentModel::hashCode() const
{
    // The mode is hashed by its integer code; equal modes give equal codes, which keeps the hash
    // in line with the defaulted operator==.
    return rec::hashAll(reference, serviceProviderId, operatorName, transactionPhoneNumber, paidModeCode(paidMode),
                        statusCode, codeOtp);
}

QString DirectPaymentModel::toString() const
{
    return rec::TextForm("DirectPaymentModel")
        .field("reference", reference)
        .field("serviceProviderId", serviceProviderId)
        .field("operator", operatorName)
        .field("transactionPhoneNumber", transactionPhoneNumber)
        .field("paidMode", paidMode ? std::optional<QString>(enumText(*paidMode)) : std::nullopt)
        .field("statusCode", statusCode)
        .field("codeOtp", codeOtp)
        .str();
}
