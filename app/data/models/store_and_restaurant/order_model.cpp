/*
 * Turns an order between its JSON map, its member values, a hash and a text form. Reading descends
 * through the nested records: the order hands its product lines to OrderProductModel, which hands
 * its supplements to SupplementModel, and writing climbs back the same way. The methods share no
 * state beyond the order's own members. A field lives in several hand-kept lists here, so a new
 * one has to be added to the reader, the writer, the hash and the text form together.
 */
#include "app/data/models/store_and_restaurant/order_model.h"

OrderModel OrderModel::fromMap(const rec::Json& m)
{
    OrderModel r;
    r.saleid = rec::text(rec::at(m, "saleid"));
    r.reference = rec::optText(rec::at(m, "reference"));
    r.pointOfSaleName = rec::optText(rec::at(m, "pointOfSaleName"));
    r.date = rec::text(rec::at(m, "date"));
    r.status = rec::text(rec::at(m, "status"));
    r.code = rec::text(rec::at(m, "code"));
    r.orderComment = rec::text(rec::at(m, "orderComment"));
    r.totalAmount = rec::unsignedAmount(rec::at(m, "totalAmount"));
    r.driverName = rec::optText(rec::at(m, "driverName"));
    r.driverContact = rec::optText(rec::at(m, "driverContact"));
    r.orderCollectsBy = rec::text(rec::at(m, "orderCollectsBy"));
    r.paidMode = rec::truncInt(rec::at(m, "paidMode"));
    r.paidModeLibelle = rec::text(rec::at(m, "paidModeLibelle"));
    // Each line goes through OrderProductModel::fromMap, which in turn demands its own
    // "supplements" list.
    r.salesProducts = rec::requiredList(rec::at(m, "salesProducts"), OrderProductModel::fromMap);
    r.isForLater = rec::boolean(rec::at(m, "isForLater"));
    return r;
}

// Sets the same keys that fromMap looks up, so a written order can be read again; a key renamed on
// one side only would lose its value on the way back.
rec::Json OrderModel::toMap() const
{
    rec::Json m = rec::Json::object();
    m["saleid"] = rec::json(saleid);
    m["reference"] = rec::json(reference);
    m["pointOfSaleName"] = rec::json(pointOfSaleName);
    m["date"] = rec::json(date);
    m["status"] = rec::json(status);
    m["code"] = rec::json(code);
    m["orderComment"] = rec::json(orderComment);
    m["totalAmount"] = rec::json(totalAmount);
    m["driverName"] = rec::json(driverName);
    m["driverContact"] = rec::json(driverContact);
    m["paidMode"] = rec::json(paidMode);
    m["paidModeLibelle"] = rec::json(paidModeLibelle);
    m["salesProducts"] = rec::json(salesProducts);
    m["orderCollectsBy"] = rec::json(orderCollectsBy);
    m["isForLater"] = rec::json(isForLater);
    return m;
}

QString OrderModel::toJson() const
{
    return rec::dump(toMap());
}

// Takes in the members that the defaulted operator== compares, so equal orders hash alike.
size_t OrderModel::hashCode() const
{
    return rec::hashAll(saleid, reference, pointOfSaleName, date, status, code, orderComment, totalAmount, driverName,
                        driverContact, orderCollectsBy, paidMode, paidModeLibelle, salesProducts, isForLater);
}

// A change in any field gives another key: an order whose code goes from "02" to "07" no longer
// has the text it had before.
QString OrderModel::toString() const
{
    return rec::TextForm("OrderModel")
        .field("saleid", rec::quoted(saleid))
        .field("reference", rec::quoted(reference))
        .field("pointOfSaleName", rec::quoted(pointOfSaleName))
        .field("date", rec::quoted(date))
        .field("status", rec::quoted(status))
        .field("code", rec::quoted(code))
        .field("orderComment", rec::quoted(orderComment))
        .field("totalAmount", totalAmount)
        .field("driverName", rec::quoted(driverName))
        .field("driverContact", rec::quoted(driverContact))
        .field("paidMode", paidMode)
        .field("paidModeLibelle", rec::quoted(paidModeLibelle))
        .field("salesProducts", salesProducts)
        .field("orderCollectsBy", rec::quoted(orderCollectsBy))
        .field("isForLater", isForLater)
        .str();
}
