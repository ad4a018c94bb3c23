#include "support/sale_history_samples.h"

namespace SaleSamples {

rec::Json sale(const QString& id, const QString& reference, const QString& date, double total, const QString& statusCode,
               double paymentAmount)
{
    return rec::Json{
        {"saleId", rec::toStd(id)},
        {"reference", rec::toStd(reference)},
        {"referenceTicket", rec::toStd(reference)},
        {"date", rec::toStd(date)},
        {"totalAmount", total},
        {"totalPaid", paymentAmount > 0 ? paymentAmount : total},
        {"remainingAmount", 0},
        {"isFullyPaid", true},
        {"status", statusCode == QLatin1String("02") ? "Annulée" : "Validée"},
        {"statusCode", rec::toStd(statusCode)},
        {"salesProducts", rec::Json::array({{{"quantity", 1}, {"productAmount", total / 2}, {"sellingprice", total / 2},
                                              {"productId", "P-1"}, {"productName", "Riz"}},
                                             {{"quantity", 1}, {"productAmount", total / 2}, {"sellingprice", total / 2},
                                              {"productId", "P-2"}, {"productName", "Huile"}}})},
        {"beneficiaryTransactions", rec::Json::array({{{"beneficiaryTransactionId", rec::toStd("BT-" + id)},
                                                       {"amount", paymentAmount},
                                                       {"method", "Cash"},
                                                       {"transactionstatus", "01"},
                                                       {"otp", "4471"},
                                                       {"reference", rec::toStd(reference)}}})},
    };
}

QByteArray report(const rec::Json& sales)
{
    return rec::dumpUtf8(rec::Json{{"sales", sales}});
}

QByteArray searchReply(bool isSuccess, const QString& salesId, const rec::Json& detail, const QString& message)
{
    return rec::dumpUtf8(rec::Json{{"message", rec::toStd(message)},
                                   {"isSuccess", isSuccess},
                                   {"transactionDate", "2026-12-16T10:00:00"},
                                   {"resteTransaction", 0},
                                   {"salesId", rec::toStd(salesId)},
                                   {"taxes", nullptr},
                                   {"saleHistoryDetail", detail}});
}

rec::Json queuedSale(const QString& reference, const QString& salesId, double amount, const QString& createdAt,
                     const QString& method)
{
    return rec::Json{{"transaction",
                      {{"BeneficiaryId", "B-7"},
                       {"Transactiontypecode", "03"},
                       {"Amount", amount},
                       {"Reference", rec::toStd(reference)},
                       {"Referenceticket", rec::toStd(reference)},
                       {"Method", rec::toStd(method)},
                       {"SalesId", rec::toStd(salesId)},
                       {"SalesProducts", rec::Json::array({{{"Productid", "P-1"}, {"Name", "Riz"}, {"Quantity", 2},
                                                             {"ProductAmount", amount / 2}}})},
                       {"IsGift", false},
                       {"IsOffline", true}}},
                     {"payment", {{"PaidMode", 1}, {"Operator", nullptr}}},
                     {"createdAt", rec::toStd(createdAt)}};
}

} // namespace SaleSamples
