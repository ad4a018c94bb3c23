/*
 * Turns the backend's map of a sale into a record, fills in the amounts that are missing, and
 * writes the record back to a map. fromMap reads the lines, the payments, the three amounts and
 * the fully-paid flag first, because completeAmounts works from them; the results are then held to
 * the limit before the other fields are read. fromJson parses the text and hands over to fromMap.
 * toMap writes the key that fromMap looks for first, so a written sale is read back by the same
 * path.
 */
#include "app/data/models/pos/sale_history_model.h"

using rec::anyText;
using rec::anyTextOr;
using rec::asBool;
using rec::asNum;
using rec::firstPresent;

namespace {

// Keeps an absent value apart from false, which a plain bool cannot do. isCashedIn needs the
// difference: resolveSaleDisplayStatus takes only a reported false as awaiting cash-in.
std::optional<bool> optAsBool(const rec::Value& v)
{
    return v.absent() ? std::nullopt : std::optional<bool>(asBool(v));
}

// Gives 0 for a sale without payments. A payment's status plays no part in the sum.
rec::Number paymentsSum(const std::vector<TransactionModel>& payments)
{
    rec::Number sum = 0;
    for (const TransactionModel& payment : payments)
        sum = sum + payment.amount;
    return sum;
}

rec::Number linesSum(const std::vector<SoldProductModel>& lines)
{
    rec::Number sum = 0;
    // A line without a positive unit price adds 0 whatever its quantity: 2 at 500 and 3 at 0 make
    // 1000.
    for (const SoldProductModel& line : lines)
        sum = sum + (line.productAmount.isPositive() ? line.quantity * line.productAmount : rec::Number(0));
    return sum;
}

} // namespace

SaleHistoryModel SaleHistoryModel::fromMap(const rec::Json& m)
{
    SaleHistoryModel s;
    s.salesProducts = rec::list(firstPresent(m, {"salesProducts", "SalesProducts", "saleProducts", "SaleProducts"}),
                                SoldProductModel::fromMap, rec::ListMode::ObjectsOnly);
    s.beneficiaryTransactions = rec::list(
        firstPresent(m, {"beneficiaryTransactions", "BeneficiaryTransactions", "transactions", "Transactions"}),
        TransactionModel::fromMap, rec::ListMode::ObjectsOnly);
    // A 0 read here is handled like an amount left out, since completeAmounts tests whether the
    // value is positive and not whether the key was there.
    s.totalAmount = rec::asUnsignedAmount(firstPresent(m, {"totalAmount", "TotalAmount", "amount", "Amount"}));
    s.totalPaid = rec::asUnsignedAmount(firstPresent(m, {"totalPaid", "TotalPaid", "amountPaid", "AmountPaid"}));
    s.remainingAmount =
        rec::asUnsignedAmount(firstPresent(m, {"remainingAmount", "RemainingAmount", "resteTransaction", "ResteTransaction"}));
    s.isFullyPaid = asBool(firstPresent(m, {"isFullyPaid", "IsFullyPaid"}));
    s.completeAmounts();
    // A total made up from the lines or the payments is held to the limit too (a difference of
    // amounts read may hold a fraction of a franc: its parts were each held to the whole bound).
    rec::withinQuantityLimit(s.totalAmount, rec::Value(nullptr, "totalAmount"));
    // Each payment can be within the limit while their sum is beyond it, so the completed value
    // needs its own check.
    rec::withinQuantityLimit(s.totalPaid, rec::Value(nullptr, "totalPaid"));
    rec::withinQuantityLimit(s.remainingAmount, rec::Value(nullptr, "remainingAmount"));

    s.saleId = anyTextOr(firstPresent(m, {"saleId", "SaleId", "salesId", "SalesId"}));
    s.reference = anyTextOr(firstPresent(m, {"reference", "Reference"}));
    s.date = anyTextOr(firstPresent(m, {"date", "Date", "transactionDate", "TransactionDate"}));
    s.userlocationLng = asNum(firstPresent(m, {"userlocationLng", "UserlocationLng", "userLocationLng"}));
    s.userlocationLat = asNum(firstPresent(m, {"userlocationLat", "UserlocationLat", "userLocationLat"}));
    s.storagelocationLng = asNum(firstPresent(m, {"storagelocationLng", "StoragelocationLng", "storageLocationLng"}));
    s.storagelocationLat = asNum(firstPresent(m, {"storagelocationLat", "StoragelocationLat", "storageLocationLat"}));
    s.status = anyTextOr(firstPresent(m, {"status", "Status"}));
    s.statusCode = anyTextOr(firstPresent(m, {"statusCode", "StatusCode"}));
    s.customer = rec::nested(firstPresent(m, {"customer", "Customer"}), CustomerModel::fromMap);
    s.saleStatusHistory = rec::untyped(firstPresent(m, {"saleStatusHistory", "SaleStatusHistory"}));
    s.referenceTicket =
        anyTextOr(firstPresent(m, {"referenceTicket", "ReferenceTicket", "referenceticket", "Referenceticket"}));
    s.isDeliveryTakeAway = asBool(firstPresent(m, {"isDeliveryTakeAway", "IsDeliveryTakeAway"}));
    s.isGift = asBool(firstPresent(m, {"isGift", "IsGift"}));
    s.isCashedIn = optAsBool(firstPresent(m, {"isCashedIn", "IsCashedIn"}));
    s.sellerName = anyText(firstPresent(m, {"sellerName", "SellerName"}));
    return s;
}

// Fills the amounts the backend left out (not greater than 0) from the payments and the lines.
void SaleHistoryModel::completeAmounts()
{
    // The paid amount is settled first, because the total may fall back on it and the remainder is
    // worked out from both. With no amounts sent, lines worth 1300 and payments of 800 give 800
    // paid, a total of 1300 and 500 remaining.
    if (!totalPaid.isPositive()) {
        const rec::Number paid = paymentsSum(beneficiaryTransactions);
        totalPaid = paid.isPositive() ? paid : rec::Number(0);
    }
    if (!totalAmount.isPositive()) {
        const rec::Number lines = linesSum(salesProducts);
        // Without priced lines the sale is taken to be worth what was paid: payments of 800 alone
        // give a total of 800, and so nothing remaining.
        totalAmount = lines.isPositive() ? lines : totalPaid;
    }
    // The flag outranks the amounts: a sale marked as fully paid has 0 remaining even when a
    // positive remainder was read.
    if (isFullyPaid) {
        remainingAmount = 0;
    } else if (!remainingAmount.isPositive()) {
        // Needs the total and the paid amount already completed above. An overpaid sale owes
        // nothing: 1000 less 1200 is -200, which becomes 0.
        const rec::Number left = totalAmount - totalPaid;
        remainingAmount = left.isPositive() ? left : rec::Number(0);
    }
}

SaleHistoryModel SaleHistoryModel::fromJson(const QString& text)
{
    return fromMap(rec::parseObject(text));
}

// Writes the amounts as they stand, completed or changed by copyWith. A 0 among them does not have
// to survive a new read: a sale written with 0 paid but payments of 800 comes back with 800 paid,
// because fromMap completes it again.
rec::Json SaleHistoryModel::toMap() const
{
    rec::Json m = rec::Json::object();
    m["saleId"] = rec::json(saleId);
    m["reference"] = rec::json(reference);
    m["referenceTicket"] = rec::json(referenceTicket);
    m["date"] = rec::json(date);
    m["totalAmount"] = rec::json(totalAmount);
    m["status"] = rec::json(status);
    m["saleStatusHistory"] = rec::json(saleStatusHistory);
    m["isDeliveryTakeAway"] = rec::json(isDeliveryTakeAway);
    m["isFullyPaid"] = rec::json(isFullyPaid);
    m["remainingAmount"] = rec::json(remainingAmount);
    m["totalPaid"] = rec::json(totalPaid);
    m["customer"] = rec::json(customer);
    m["statusCode"] = rec::json(statusCode);
    m["storagelocationLat"] = rec::json(storagelocationLat);
    m["storagelocationLng"] = rec::json(storagelocationLng);
    m["userlocationLat"] = rec::json(userlocationLat);
    m["userlocationLng"] = rec::json(userlocationLng);
    m["isGift"] = rec::json(isGift);
    m["beneficiaryTransactions"] = rec::json(beneficiaryTransactions);
    m["salesProducts"] = rec::json(salesProducts);
    m["isCashedIn"] = rec::json(isCashedIn);
    m["sellerName"] = rec::json(sellerName);
    return m;
}

QString SaleHistoryModel::toJson() const
{
    return rec::dump(toMap());
}

// Works on a full copy, so whatever Changes does not list, such as the customer, the gift flag and
// isCashedIn, is carried over. The total is not listed either: a caller that replaces the lines
// keeps the old total, and has to pass a new paid or remaining amount itself if the payments
// change.
SaleHistoryModel SaleHistoryModel::copyWith(const Changes& changes) const
{
    SaleHistoryModel copy = *this;
    rec::replaceIfGiven(copy.beneficiaryTransactions, changes.beneficiaryTransactions);
    rec::replaceIfGiven(copy.date, changes.date);
    rec::replaceIfGiven(copy.isFullyPaid, changes.isFullyPaid);
    rec::replaceIfGiven(copy.reference, changes.reference);
    rec::replaceIfGiven(copy.referenceTicket, changes.referenceTicket);
    rec::replaceIfGiven(copy.remainingAmount, changes.remainingAmount);
    rec::replaceIfGiven(copy.saleId, changes.saleId);
    rec::replaceIfGiven(copy.salesProducts, changes.salesProducts);
    rec::replaceIfGiven(copy.status, changes.status);
    rec::replaceIfGiven(copy.statusCode, changes.statusCode);
    rec::replaceIfGiven(copy.totalPaid, changes.totalPaid);
    return copy;
}

size_t SaleHistoryModel::hashCode() const
{
    // Must stay in step with the fields that == compares, nested lines and payments included, so
    // that equal sales hash alike.
    return rec::hashAll(saleId, reference, date, totalAmount, totalPaid, remainingAmount, userlocationLng,
                        userlocationLat, storagelocationLng, storagelocationLat, status, statusCode, customer,
                        saleStatusHistory, referenceTicket, isDeliveryTakeAway, isFullyPaid, isGift, salesProducts,
                        beneficiaryTransactions, isCashedIn, sellerName);
}

QString SaleHistoryModel::toString() const
{
    return rec::TextForm("SaleHistoryModel")
        .field("saleId", saleId)
        .field("reference", reference)
        .field("date", date)
        .field("totalAmount", totalAmount)
        .field("totalPaid", totalPaid)
        .field("remainingAmount", remainingAmount)
        .field("userlocationLng", userlocationLng)
        .field("userlocationLat", userlocationLat)
        .field("storagelocationLng", storagelocationLng)
        .field("storagelocationLat", storagelocationLat)
        .field("status", status)
        .field("statusCode", statusCode)
        .field("customer", customer)
        .field("saleStatusHistory", saleStatusHistory)
        .field("referenceTicket", referenceTicket)
        .field("isDeliveryTakeAway", isDeliveryTakeAway)
        .field("isFullyPaid", isFullyPaid)
        .field("isGift", isGift)
        .field("salesProducts", salesProducts)
        .field("beneficiaryTransactions", beneficiaryTransactions)
        .field("isCashedIn", isCashedIn)
        .field("sellerName", sellerName)
        .str();
}
