/*
 * Builds the JSON records and replies that stand for the backend's sales history, without any
 * stored state. Ids, image names and checksums are hashes of the arguments, so the same call gives
 * the same record on each run and tests can compare whole texts. sale() assembles a record from
 * two line() results and one payment; customer() gives a value to put into it, and report() or
 * searchReply() wrap the finished record as reply bytes. queuedSale() stands apart: it has the
 * shape of a sale waiting to be sent, with differently written keys.
 */
#include "support/sale_history_samples.h"

#include <QCryptographicHash>
#include <QDateTime>

namespace SaleSamples {

namespace {

// The shop's own identifiers, the same on every sale, as the backend repeats them.
constexpr const char* kMerchantId = "7f3c2a10-5b8e-4d61-9a27-3c1e0b9d4f52";
constexpr const char* kSellerAccountId = "c41d8e27-90ab-4f3e-b5c6-2d7e8f9a0b1c";

// A text of the form of a GUID made from `seed`, as the backend writes its ids.
std::string guidOf(const QString& seed)
{
    // MD5 serves as a stable spread of the seed and not for secrecy: its 16 bytes give 32 hex
    // digits, and equal seeds give equal ids.
    const QByteArray hex = QCryptographicHash::hash(seed.toUtf8(), QCryptographicHash::Md5).toHex();
    // The cuts at 0, 8, 12, 16 and 20 use up the 32 digits in groups of 8, 4, 4, 4 and 12.
    return (hex.mid(0, 8) + '-' + hex.mid(8, 4) + '-' + hex.mid(12, 4) + '-' + hex.mid(16, 4) + '-' + hex.mid(20, 12)).toStdString();
}

// "16/12/2026 10:05:00" from "2026-12-16T10:05:00" (the text itself when it is no such date).
std::string shownDate(const QString& date)
{
    // The first 19 characters end at the seconds, so milliseconds or a zone suffix are cut off and
    // the time is shown as written, with no conversion: "2026-12-16T10:05:00.250Z" gives
    // "16/12/2026 10:05:00".
    const QDateTime at = QDateTime::fromString(date.left(19), Qt::ISODate);
    return rec::toStd(at.isValid() ? at.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")) : date);
}

// One line of a sale with every key the backend sends for it.
rec::Json line(const QString& saleId, int position, const char* productId, const char* name, double unitPrice)
{
    // The quantity is fixed at 1, so the line's amount and its unit price are the same number. The
    // image name depends on the product alone and is shared between sales, while saleDetailId also
    // takes in the sale id and the position, which keeps two lines of one sale apart.
    return rec::Json{
        {"quantity", 1},
        {"isGift", false},
        {"giftReason", nullptr},
        {"productAmount", unitPrice},
        {"sellingprice", unitPrice},
        {"productId", productId},
        {"image", "https://media.merchant-backend.test/products/" + guidOf(QString::fromLatin1(productId)) + ".jpg"},
        {"productName", name},
        {"isservice", false},
        {"productComment", ""},
        {"variant", nullptr},
        {"isSupplement", false},
        {"saleDetailId", guidOf(saleId + QStringLiteral("/line/") + QString::number(position))},
        {"isNew", false},
        {"isUpdate", false},
        {"isCancelled", false},
        {"status", "Validée"},
        {"promoRate", 0},
    };
}

} // namespace

// The total is split evenly over the two lines: 3000 gives two lines of 1500. With paymentAmount 0
// the payment shows 0 and "0.00" while totalPaid falls back to 3000; with 2000, the payment shows
// "2000.00" and totalPaid is 2000. isFullyPaid and remainingAmount are constants and do not follow
// these amounts. The payment's "heure" is cut from characters 11 to 15 of the date, "10:05" in
// "2026-12-16T10:05:00", so the date should be ISO text.
rec::Json sale(const QString& id, const QString& reference, const QString& date, double total, const QString& statusCode,
               double paymentAmount)
{
    // Just "02" gives the cancelled wording; another code is passed on as it is but worded
    // "Validée". The payment keeps its own validated status in both cases.
    const bool cancelled = statusCode == QLatin1String("02");
    const std::string status = cancelled ? "Annulée" : "Validée";
    const std::string paymentId = rec::toStd("BT-" + id);
    // The checksum covers the id and the reference, so changing the date or the amounts leaves it
    // as it was.
    const QByteArray checksum = QCryptographicHash::hash((id + reference).toUtf8(), QCryptographicHash::Sha256).toHex();
    // The payment with the 32 keys of a payment transaction.
    const rec::Json payment{
        {"beneficiaryTransactionId", paymentId},
        {"beneficiaryIdString", kMerchantId},
        {"beneficiaryName", "Boutique Akwaba - Lomé Centre"},
        {"storagelocationName", "Caisse principale - Lomé Centre"},
        {"beneficiaryId", kMerchantId},
        {"transactiondate", rec::toStd(date)},
        {"amount", paymentAmount},
        {"amountString", rec::toStd(QString::number(paymentAmount, 'f', 2))},
        {"reversalAmount", 0},
        {"reversalAmountString", "0.00"},
        {"transactiontypecode", "03"},
        {"transactiontypename", "Vente"},
        {"reversalStatus", "00"},
        {"reversalStatusDisplay", "Aucun remboursement"},
        {"checksum", checksum.toStdString()},
        {"transactionstatus", "01"},
        {"referenceticket", rec::toStd(reference)},
        {"transactionstatusString", "Validée"},
        {"transactiondateString", shownDate(date)},
        {"fullDateTransaction", shownDate(date) + " (GMT)"},
        {"reference", rec::toStd(reference)},
        {"beneficiaryUserAccountId", kSellerAccountId},
        {"method", "Cash"},
        {"number", ""},
        {"heure", rec::toStd(date.mid(11, 5))},
        {"provider", "CASH"},
        {"providerReference", rec::toStd("CASH-" + reference)},
        {"methodString", "Espèces"},
        {"operator", nullptr},
        {"customerid", nullptr},
        {"otp", "4471"},
        {"feesRate", 0},
    };
    // The sale with the 22 keys of a sale record.
    return rec::Json{
        {"saleId", rec::toStd(id)},
        {"reference", rec::toStd(reference)},
        {"referenceTicket", rec::toStd(reference)},
        {"date", rec::toStd(date)},
        {"totalAmount", total},
        {"status", status},
        {"saleStatusHistory",
         rec::Json::array({{{"statusCode", rec::toStd(statusCode)}, {"status", status}, {"date", rec::toStd(date)},
                            {"userName", "Kossi Mensah"}}})},
        {"isDeliveryTakeAway", false},
        {"isFullyPaid", true},
        {"remainingAmount", 0},
        {"totalPaid", paymentAmount > 0 ? paymentAmount : total},
        {"customer", nullptr},
        {"statusCode", rec::toStd(statusCode)},
        {"storagelocationLat", 6.1319},
        {"storagelocationLng", 1.2228},
        {"userlocationLat", 6.1322},
        {"userlocationLng", 1.2231},
        {"isGift", false},
        {"beneficiaryTransactions", rec::Json::array({payment})},
        {"salesProducts", rec::Json::array({line(id, 1, "P-1", "Riz parfumé long grain 5 kg", total / 2),
                                            line(id, 2, "P-2", "Huile d'arachide raffinée 1 L", total / 2)})},
        {"isCashedIn", true},
        {"sellerName", "Kossi Mensah"},
    };
}

rec::Json customer(const QString& seed)
{
    // Two customers differ in their id alone; the name, phone and the rest are constants, so tests
    // that tell customers apart must do it by seed. The empty card list means no loyalty card.
    return rec::Json{{"customerid", guidOf(seed)},
                     {"firstname", "Afi"},
                     {"name", "Agbeko"},
                     {"tel1", "+22890112233"},
                     {"tel2", nullptr},
                     {"gendercode", "F"},
                     {"nationality", "TG"},
                     {"beneficiaryId", kMerchantId},
                     {"loyaltyCardAssignment", rec::Json::array()}};
}

QByteArray report(const rec::Json& sales)
{
    // The value goes in as given, so pass a JSON array even for a single sale.
    return rec::dumpUtf8(rec::Json{{"sales", sales}});
}

QByteArray searchReply(bool isSuccess, const QString& salesId, const rec::Json& detail, const QString& message)
{
    // The date is a constant and is not taken from the detail, and nothing checks that salesId
    // matches the sale inside it, so a test can combine them freely.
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
    // The one product line has quantity 2, so its unit amount is half the sale's: 3000 gives 2 at
    // 1500. createdAt sits beside the transaction and the payment, not inside either of them.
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
