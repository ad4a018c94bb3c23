/*
 * Keeps today's confirmed sales as one JSON array text, with its day under a second key that
 * decides whether the list counts at all. A save first settles on a record: the sale it was given
 * or the backend's, aligned with the queued row, or else one built from that row alone. The record
 * then replaces its earlier entry or joins the end, and the whole list is written back. Reading
 * checks the day first and decodes the entries one by one.
 */
#include "app/data/today_sales_cache.h"

#include "app/data/local_cache_store.h"
#include "app/data/requests/sale_requests.h"
#include "app/data/storage_keys.h"
#include "app/utils/app_log.h"

#include <QDateTime>

#include <algorithm>

namespace {

using rec::Json;

// Stored days are compared as text, so the day written and the day compared must both use this
// format.
constexpr const char* kDayFormat = "yyyy-MM-dd";

QString trimmedText(const rec::Value& value)
{
    return rec::anyTextOr(value).trimmed();
}

// Only the check trims: a text that is not blank comes back with its spaces. None and blank both
// give an empty string, so callers need one test.
QString nonBlank(const std::optional<QString>& text)
{
    return text && !text->trimmed().isEmpty() ? *text : QString();
}

std::optional<QDateTime> dateOf(const QString& text)
{
    return rec::parseIsoDate(text);
}

QString dayOf(const QDateTime& dateTime)
{
    // The local conversion decides the day: 23:30 UTC on a device at UTC+1 is 00:30 of the next
    // day.
    return dateTime.toLocalTime().date().toString(QLatin1String(kDayFormat));
}

QString todayText()
{
    return QDate::currentDate().toString(QLatin1String(kDayFormat));
}

// The sale with the queued row's references, a status and a date.
SaleHistoryModel alignedWithRow(const SaleHistoryModel& sale, const QString& saleIdArgument,
                                const std::optional<Json>& row, const std::optional<QString>& serverDate)
{
    QString localReference;
    QString localTicket;
    const rec::Value transaction = row && row->is_object() ? rec::at(*row, "transaction") : rec::Value();
    // Without a transaction map both local texts stay empty, and the sale keeps its own
    // references.
    if (!transaction.absent() && transaction.json->is_object()) {
        localReference = trimmedText(rec::at(*transaction.json, "Reference"));
        localTicket =
            rec::anyText(rec::at(*transaction.json, "Referenceticket")).value_or(localReference).trimmed();
    }
    // The ticket is the first that is not blank of the row's ticket, the sale's ticket and the
    // sale's reference. A row with Reference "A1" and no Referenceticket gives "A1", even over a
    // sale's own ticket "T9".
    SaleHistoryModel::Changes changes;
    if (!localTicket.isEmpty())
        changes.referenceTicket = localTicket;
    else if (!sale.referenceTicket.trimmed().isEmpty())
        changes.referenceTicket = sale.referenceTicket;
    else if (!sale.reference.trimmed().isEmpty())
        changes.referenceTicket = sale.reference;
    else
        changes.referenceTicket = QString();
    changes.reference = localReference.isEmpty() ? sale.reference : localReference;
    changes.status = sale.status.trimmed().isEmpty() ? QStringLiteral("Validee") : sale.status;
    changes.statusCode = sale.statusCode.trimmed().isEmpty() ? QStringLiteral("01") : sale.statusCode;
    // The payments carry the references too, so they are rewritten along with the sale; an empty
    // local text leaves a payment's own value alone.
    std::vector<TransactionModel> payments = sale.beneficiaryTransactions;
    for (TransactionModel& payment : payments) {
        if (!localReference.isEmpty())
            payment.reference = localReference;
        if (!localTicket.isEmpty())
            payment.referenceticket = localTicket;
    }
    changes.beneficiaryTransactions = std::move(payments);
    // The server's date only stands in for a sale date that does not parse; a readable one is
    // kept.
    if (!dateOf(sale.date) && !nonBlank(serverDate).isEmpty())
        changes.date = *serverDate;
    changes.saleId = sale.saleId.trimmed().isEmpty() ? saleIdArgument : sale.saleId;
    return sale.copyWith(changes);
}

// The stored list, its map elements in order (reading stops at the first other element).
std::vector<Json> storedEntries(const QVariant& stored)
{
    std::vector<Json> entries;
    if (stored.metaType().id() != QMetaType::QString || stored.toString().trimmed().isEmpty())
        return entries;
    try {
        const Json list = rec::parse(stored.toString());
        if (!list.is_array())
            return entries;
        for (const Json& element : list) {
            if (!element.is_object())
                break;
            entries.push_back(element);
        }
    } catch (const std::exception&) {
        // Text that does not parse counts as an empty list, so the next save of the day writes a
        // new list over it.
        entries.clear();
    }
    return entries;
}

} // namespace

rec::Number TodaySalesCache::toNum(const rec::Value& value)
{
    if (value.absent())
        return 0;
    if (value.json->is_number())
        return rec::asNum(value);
    // Numbers sent as text are accepted, with spaces around them dropped: " 12 " is parsed as
    // "12". What does not parse counts as 0.
    return rec::parseNumber(Json(rec::anyTextOr(value).trimmed().toStdString())).value_or(rec::Number(0));
}

QString TodaySalesCache::localReferenceOf(const Json& transaction)
{
    return rec::anyTextOr(rec::fallback(transaction, {"Reference", "Referenceticket", "SalesId"})).trimmed();
}

bool TodaySalesCache::hasUsableResolvedSale(const SaleHistoryModel& sale)
{
    const bool named = !sale.saleId.trimmed().isEmpty() || !sale.reference.trimmed().isEmpty()
                    || !sale.referenceTicket.trimmed().isEmpty();
    // Amounts count only above zero. The gift mark is enough alone, since a gift may have a total
    // of 0.
    const bool hasContent = sale.totalAmount.isPositive() || sale.totalPaid.isPositive() || !sale.salesProducts.empty()
                         || !sale.beneficiaryTransactions.empty() || sale.isGift;
    return named && dateOf(sale.date).has_value() && hasContent;
}

std::optional<SaleHistoryModel> TodaySalesCache::buildFallbackFromOfflinePayload(const Json& row, const QString& saleId,
                                                                                  const std::optional<QString>& serverDate)
{
    if (!row.is_object() || !row.contains("transaction") || !row["transaction"].is_object())
        return std::nullopt;
    const Json& transaction = row["transaction"];
    const Json payment = row.contains("payment") && row["payment"].is_object() ? row["payment"] : Json::object();

    const QString localReference = localReferenceOf(transaction);
    // The id is the caller's, then the row's SalesId, then the local reference.
    QString id = saleId;
    if (id.isEmpty())
        id = rec::anyText(rec::at(transaction, "SalesId")).value_or(localReference);
    const QString ticket = rec::anyText(rec::at(transaction, "Referenceticket")).value_or(localReference);
    // The date is the server's, then the row's createdAt, then the transaction's own, and the
    // current time as the last resort.
    QString date = nonBlank(serverDate);
    if (date.isEmpty())
        date = rec::anyText(rec::at(row, "createdAt"))
                   .value_or(rec::anyText(rec::fallback(transaction, {"Date", "TransactionDate"}))
                                 .value_or(rec::isoText(QDateTime::currentDateTime())));
    const rec::Number amount = toNum(rec::at(transaction, "Amount"));
    // Only a JSON boolean true marks a gift; the text "true" or the number 1 does not.
    const bool isGift = rec::at(transaction, "IsGift").json && rec::at(transaction, "IsGift").json->is_boolean()
                     && rec::at(transaction, "IsGift").json->get<bool>();

    Json lines = Json::array();
    const rec::Value products = rec::at(transaction, "SalesProducts");
    if (!products.absent() && products.json->is_array()) {
        for (const Json& line : *products.json) {
            if (!line.is_object())
                continue;
            const rec::Number quantity = toNum(rec::at(line, "Quantity"));
            const rec::Number unitPrice = toNum(rec::at(line, "ProductAmount"));
            Json product = Json::object();
            product["quantity"] = quantity.toJson();
            product["isGift"] = isGift;
            // The names differ in meaning: the row's ProductAmount is the price of one unit, the
            // record's productAmount the total of the line. Quantity 3 at 500 gives productAmount
            // 1500 and sellingprice 500.
            product["productAmount"] = (unitPrice * quantity).toJson();
            product["sellingprice"] = unitPrice.toJson();
            product["productId"] = rec::toStd(rec::anyTextOr(rec::at(line, "Productid")));
            product["productName"] = rec::toStd(rec::anyTextOr(rec::at(line, "Name")));
            product["isservice"] = false;
            product["productComment"] = "";
            product["variant"] = nullptr;
            product["isSupplement"] = false;
            product["saleDetailId"] = "";
            product["isNew"] = false;
            product["isUpdate"] = false;
            product["isCancelled"] = false;
            product["promoRate"] = 0;
            lines.push_back(std::move(product));
        }
    }

    QString method = rec::anyTextOr(rec::at(transaction, "Method")).trimmed();
    if (method.isEmpty())
        method = rec::anyText(rec::fallback(payment, {"Operator", "PaidMode"})).value_or(QStringLiteral("Cash"));
    Json paid = Json::object();
    // The payment's id is derived from the sale's, so building the same row again gives the same
    // id: sale "42" has payment "offline_42".
    paid["beneficiaryTransactionId"] = rec::toStd(QStringLiteral("offline_") + id);
    paid["transactiondate"] = rec::toStd(date);
    paid["amount"] = amount.toJson();
    paid["transactionstatus"] = "CONFIRMED";
    paid["method"] = rec::toStd(method);
    paid["transactiontypename"] = rec::toStd(method);
    paid["number"] = "";
    paid["feesRate"] = 0;
    // With no local reference the payment takes the sale's id, while the sale itself, below, takes
    // the ticket.
    paid["reference"] = rec::toStd(localReference.isEmpty() ? id : localReference);
    paid["referenceticket"] = rec::toStd(ticket);

    Json map = Json::object();
    map["saleId"] = rec::toStd(id);
    map["reference"] = rec::toStd(localReference.isEmpty() ? ticket : localReference);
    map["referenceTicket"] = rec::toStd(ticket);
    map["date"] = rec::toStd(date);
    map["totalAmount"] = amount.toJson();
    // The sale is recorded as paid in full: total and paid are the same amount, which is why
    // nothing remains and isFullyPaid is true.
    map["totalPaid"] = amount.toJson();
    map["remainingAmount"] = 0;
    map["status"] = "Validee";
    map["statusCode"] = "01";
    map["saleStatusHistory"] = Json::array();
    map["isDeliveryTakeAway"] = false;
    map["isFullyPaid"] = true;
    map["isGift"] = isGift;
    map["salesProducts"] = std::move(lines);
    map["beneficiaryTransactions"] = Json::array({std::move(paid)});
    return SaleHistoryModel::fromMap(map);
}

QCoro::Task<> TodaySalesCache::_cacheSyncedSaleForToday(std::optional<SaleHistoryModel> sale, QString saleId,
                                                        std::optional<Json> offlinePayload,
                                                        std::optional<QString> serverDate)
{
    // The try covers the backend call, the decoding and the store, so a failure in any of them
    // ends in a log line and the caller's sale goes on.
    try {
        if (!sale && !saleId.isEmpty())
            sale = co_await SaleRequests::getSaleById(saleId);
        if (sale)
            sale = alignedWithRow(*sale, saleId, offlinePayload, serverDate);
        // The row alone is used only when there is no sale or the aligned one is still not usable;
        // the result must pass the same test below.
        if ((!sale || !hasUsableResolvedSale(*sale)) && offlinePayload)
            sale = buildFallbackFromOfflinePayload(*offlinePayload, saleId, serverDate);
        if (!sale || !hasUsableResolvedSale(*sale))
            co_return;

        const QString today = todayText();
        // The server's date, when given, decides the day even where the sale keeps its own date.
        // The sale's date is known to parse by now, so the fallback to the current time below is
        // reached only by a server date that does not.
        const QString dateText = nonBlank(serverDate).isEmpty() ? sale->date : *serverDate;
        if (dayOf(dateOf(dateText).value_or(QDateTime::currentDateTime())) != today)
            co_return;

        const QString listKey = QString::fromLatin1(StorageKeys::todaySalesCacheV1);
        const QString dayKey = QString::fromLatin1(StorageKeys::todaySalesCacheDateV1);
        const QVariant storedDay = co_await LocalCacheStore::instance().read(dayKey);
        std::vector<Json> entries;
        // Under another day the entries stay empty, and the write below then replaces the old list
        // instead of adding to it.
        if (storedDay.toString() == today)
            entries = storedEntries(co_await LocalCacheStore::instance().read(listKey));

        const QString key = sale->saleId.isEmpty() ? sale->reference : sale->saleId;
        const Json entry = sale->toMap();
        // The key is compared with both fields of an entry: a sale without id and with reference
        // "R7" also replaces an entry stored as id "42", reference "R7". Replacing in place keeps
        // the order and stops a sale saved twice from showing twice.
        const auto same = std::find_if(entries.begin(), entries.end(), [&](const Json& stored) {
            return rec::anyTextOr(rec::at(stored, "saleId")) == key || rec::anyTextOr(rec::at(stored, "reference")) == key;
        });
        if (same != entries.end())
            *same = entry;
        else
            entries.push_back(entry);

        Json list = Json::array();
        for (Json& stored : entries)
            list.push_back(std::move(stored));
        // The day only once the list is on disk: a list left as it was under a new day would
        // show another day's sales as today's.
        if (!co_await LocalCacheStore::instance().write(listKey, rec::dump(list)))
            co_return;
        // If the stored day was an earlier one, the new list now lies under it and reads as empty
        // until a later save succeeds.
        if (!co_await LocalCacheStore::instance().write(dayKey, today))
            qCWarning(appLog).noquote() << "Today's sales cache: its day was not written";
    } catch (const std::exception& error) {
        qCWarning(appLog).noquote() << "Today's sales cache not written: " + QString::fromUtf8(error.what());
    }
}

QCoro::Task<std::vector<SaleHistoryModel>> TodaySalesCache::readToday()
{
    std::vector<SaleHistoryModel> sales;
    const QVariant storedDay = co_await LocalCacheStore::instance().read(QString::fromLatin1(StorageKeys::todaySalesCacheDateV1));
    if (storedDay.toString() != todayText())
        co_return sales;
    for (const Json& entry : storedEntries(co_await LocalCacheStore::instance().read(QString::fromLatin1(StorageKeys::todaySalesCacheV1)))) {
        // Each entry is decoded on its own, so one that fails is left out and the others are still
        // returned.
        try {
            sales.push_back(SaleHistoryModel::fromMap(entry));
        } catch (const std::exception&) {
        }
    }
    co_return sales;
}
