/*
 * Reads a cash-register session and its closing summary from the backend's JSON, and writes both
 * back. The two types share no code: each has its own fromMap and toMap, and toJson dumps the map.
 * Required texts, optional texts and amounts go through different readers, so the choice of reader
 * on each line decides which replies are refused. No total is recomputed or checked against
 * another.
 */
#include "app/data/models/pos/cash_register_session_model.h"

CashRegisterSessionModel CashRegisterSessionModel::fromMap(const rec::Json& m)
{
    CashRegisterSessionModel r;
    // The id may come under either key, tried in this order. toMap always writes it as "id".
    r.id = rec::text(rec::fallback(m, {"id", "sessionId"}));
    r.beneficiaryId = rec::optText(rec::at(m, "beneficiaryId"));
    r.beneficiaryUserAccountId = rec::optText(rec::at(m, "beneficiaryUserAccountId"));
    r.deviceId = rec::optText(rec::at(m, "deviceId"));
    r.storageLocationId = rec::optText(rec::at(m, "storageLocationId"));
    r.openingAmount = rec::unsignedAmount(rec::at(m, "openingAmount"));
    r.openingDate = rec::text(rec::at(m, "openingDate"));
    r.status = rec::text(rec::at(m, "status"));
    // The flag also has two accepted names, and is written back under the shorter one. A value
    // that is not a boolean fails the read.
    r.isAutomatic = rec::boolean(rec::fallback(m, {"isAutomatic", "isAutomaticCashRegister"}));
    r.notes = rec::optText(rec::at(m, "notes"));
    return r;
}

rec::Json CashRegisterSessionModel::toMap() const
{
    rec::Json m = rec::Json::object();
    m["id"] = rec::json(id);
    m["beneficiaryId"] = rec::json(beneficiaryId);
    m["beneficiaryUserAccountId"] = rec::json(beneficiaryUserAccountId);
    m["deviceId"] = rec::json(deviceId);
    m["storageLocationId"] = rec::json(storageLocationId);
    m["openingAmount"] = rec::json(openingAmount);
    m["openingDate"] = rec::json(openingDate);
    m["status"] = rec::json(status);
    m["isAutomatic"] = rec::json(isAutomatic);
    m["notes"] = rec::json(notes);
    return m;
}

QString CashRegisterSessionModel::toJson() const
{
    return rec::dump(toMap());
}

bool CashRegisterSessionModel::isOpen() const
{
    // "open" or "OPEN" gives false, as does any other status, so a change in the backend's
    // spelling would make every session look closed.
    return status == QLatin1String("Open");
}

CashRegisterSessionSummaryModel CashRegisterSessionSummaryModel::fromMap(const rec::Json& m)
{
    // Filled field by field and returned only at the end, so a read that fails part way hands no
    // half-filled summary to the caller.
    CashRegisterSessionSummaryModel r;
    r.sessionId = rec::text(rec::at(m, "sessionId"));
    r.deviceId = rec::optText(rec::at(m, "deviceId"));
    r.deviceName = rec::optText(rec::at(m, "deviceName"));
    r.cashierName = rec::optText(rec::at(m, "cashierName"));
    r.openingDate = rec::text(rec::at(m, "openingDate"));
    // Optional, unlike the opening date just above, so a summary without a closing date still
    // reads.
    r.closingDate = rec::optText(rec::at(m, "closingDate"));
    r.status = rec::text(rec::at(m, "status"));
    r.openingAmount = rec::unsignedAmount(rec::at(m, "openingAmount"));
    // Kept apart from zero: an absent amount means nothing was counted, while 0 means an empty
    // drawer was counted.
    r.closingAmount = rec::optUnsignedAmount(rec::at(m, "closingAmount"));
    // What the drawer should hold and the count's gap from it are worked out by the backend from
    // the movements: either may be below zero.
    r.expectedAmount = rec::amount(rec::at(m, "expectedAmount"));
    // Using unsignedAmount here, as the neighbouring lines do, would refuse the summary of a
    // session whose difference is negative.
    r.difference = rec::amount(rec::at(m, "difference"));
    r.totalSalesCash = rec::unsignedAmount(rec::at(m, "totalSalesCash"));
    r.totalSalesMobileMoney = rec::unsignedAmount(rec::at(m, "totalSalesMobileMoney"));
    r.totalSalesCard = rec::unsignedAmount(rec::at(m, "totalSalesCard"));
    // Read as its own entry, not added up from the cash, mobile money and card totals, so the four
    // figures agree only if the backend's do.
    r.totalSales = rec::unsignedAmount(rec::at(m, "totalSales"));
    r.totalRefunds = rec::unsignedAmount(rec::at(m, "totalRefunds"));
    r.totalDeposits = rec::unsignedAmount(rec::at(m, "totalDeposits"));
    r.totalWithdrawals = rec::unsignedAmount(rec::at(m, "totalWithdrawals"));
    // The lambda returns each element unchanged, so the transactions keep all their entries and
    // toMap can write them back without this class knowing their layout.
    r.financeTransactions = rec::strictList(rec::at(m, "financeTransactions"), [](const rec::Json& t) { return t; });
    return r;
}

rec::Json CashRegisterSessionSummaryModel::toMap() const
{
    rec::Json m = rec::Json::object();
    m["sessionId"] = rec::json(sessionId);
    m["deviceId"] = rec::json(deviceId);
    m["deviceName"] = rec::json(deviceName);
    m["cashierName"] = rec::json(cashierName);
    m["openingDate"] = rec::json(openingDate);
    m["closingDate"] = rec::json(closingDate);
    m["status"] = rec::json(status);
    m["openingAmount"] = rec::json(openingAmount);
    // Uses the same keys as fromMap, so a written summary can be read again. A key renamed on one
    // side must be renamed on the other.
    m["closingAmount"] = rec::json(closingAmount);
    m["expectedAmount"] = rec::json(expectedAmount);
    m["difference"] = rec::json(difference);
    m["totalSalesCash"] = rec::json(totalSalesCash);
    m["totalSalesMobileMoney"] = rec::json(totalSalesMobileMoney);
    m["totalSalesCard"] = rec::json(totalSalesCard);
    m["totalSales"] = rec::json(totalSales);
    m["totalRefunds"] = rec::json(totalRefunds);
    m["totalDeposits"] = rec::json(totalDeposits);
    m["totalWithdrawals"] = rec::json(totalWithdrawals);
    m["financeTransactions"] = rec::json(financeTransactions);
    return m;
}

QString CashRegisterSessionSummaryModel::toJson() const
{
    return rec::dump(toMap());
}
