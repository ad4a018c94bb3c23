/*
 * Reads one mobile-money operator from the hub's JSON and gives it back as a map, JSON text or
 * readable text. Most keys are optional on reading, but the two one-time-code rules must be there,
 * so a record without them fails as a whole. Equality and hash share the compared() tuple, and
 * toString lists those same fields.
 */
#include "app/data/models/numeric_payment/operator_model.h"

using rec::at;
using rec::optText;
using rec::requiredKey;

OperatorModel OperatorModel::fromMap(const rec::Json& m)
{
    OperatorModel o;
    o.id = rec::optTruncInt(at(m, "id"));
    o.name = optText(at(m, "name"));
    o.code = optText(at(m, "code"));
    o.serviceProviderId = rec::optTruncInt(at(m, "serviceProviderId"));
    o.serviceProvider = rec::untyped(at(m, "serviceProvider"));
    o.active = rec::optBool(at(m, "active"));
    o.img = optText(at(m, "image"));
    o.operatorName = optText(at(m, "operator"));
    o.countryCode = optText(at(m, "countryCode"));
    o.instructions = optText(at(m, "instructions"));
    // The dereference counts on requiredKey to stop a missing key first. Unlike the two ids read
    // with optTruncInt, this length goes through optInteger.
    o.otpLength = *rec::optInteger(requiredKey(at(m, "otpLength")));
    o.otpRequired = rec::boolean(requiredKey(at(m, "otpRequired")));
    o.siteId = rec::optInteger(at(m, "siteId"));
    return o;
}

rec::Json OperatorModel::toMap() const
{
    // Each key is set even when its field is unset, so an operator without a site id still has a
    // "siteId" entry.
    rec::Json m = rec::Json::object();
    m["id"] = rec::json(id);
    m["name"] = rec::json(name);
    m["code"] = rec::json(code);
    m["serviceProviderId"] = rec::json(serviceProviderId);
    m["serviceProvider"] = rec::json(serviceProvider);
    m["active"] = rec::json(active);
    m["img"] = rec::json(img);
    m["operator"] = rec::json(operatorName);
    m["countryCode"] = rec::json(countryCode);
    m["instructions"] = rec::json(instructions);
    m["otpLength"] = rec::json(otpLength);
    m["otpRequired"] = rec::json(otpRequired);
    m["siteId"] = rec::json(siteId);
    return m;
}

QString OperatorModel::toJson() const
{
    return rec::dump(toMap());
}

bool OperatorModel::operator==(const OperatorModel& other) const
{
    // The instructions take no part either: two operators that differ only there are equal.
    return compared() == other.compared();
}

size_t OperatorModel::hashCode() const
{
    // Hashes the very fields operator== compares; hashing one more, such as otpLength, could give
    // equal operators different hashes.
    return std::apply([](const auto&... field) { return rec::hashAll(field...); }, compared());
}

QString OperatorModel::toString() const
{
    return rec::TextForm("OperatorModel")
        .field("id", id)
        .field("name", name)
        .field("code", code)
        .field("serviceProviderId", serviceProviderId)
        .field("serviceProvider", serviceProvider)
        .field("active", active)
        .field("img", img)
        .field("operator", operatorName)
        .field("countryCode", countryCode)
        .str();
}
