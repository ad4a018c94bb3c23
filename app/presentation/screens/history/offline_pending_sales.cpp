/*
 * Brings the sales still waiting on the device into the sales history.
 * loadOfflinePendingSnapshot() gathers the raw rows of the queue, buildOfflinePendingSales() turns
 * them into history sales, and the merging functions put these among the listed ones, leaving out
 * a queued sale whose key is already there. A second path, cachedSalesToAdd(), takes the cached
 * sales that neither the backend's list nor the queue accounts for and asks the backend about them
 * one after another. Its matching runs on the pool, since both sides can be long.
 */
#include "app/presentation/screens/history/offline_pending_sales.h"

#include "app/config/app_texts.h"
#include "app/data/legacy_offline_sales.h"
#include "app/data/local_storage.h"
#include "app/data/models/iso_moment.h"
#include "app/data/offline_sale_owner.h"
#include "app/data/offline_sale_send_log.h"
#include "app/data/offline_sales_queue_repository.h"
#include "app/data/requests/sale_requests.h"
#include "app/data/storage_keys.h"
#include "app/data/writes/offline_sale_write.h"
#include "app/presentation/screens/history/sale_amounts.h"
#include "app/presentation/state/pos_offline_cash_sale_cubit.h"
#include "app/services/offline_sales_uploader.h"
#include "app/data/writes/unsettled_writes.h"
#include "app/data/writes/write_notices.h"
#include "app/config/app_localizations.h"
#include "app/utils/app_log.h"
#include "app/utils/now_source.h"
#include "app/utils/parallel_parts.h"
#include "app/utils/pool_job.h"
#include "app/utils/shared_list.h"

#include <QFuture>
#include <QMultiHash>
#include <QPointer>
#include <QSet>

#include <qcoro/qcorofuture.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <numeric>

namespace {

// Marks the sales made from the queue. reconcileOfflinePendingSales() finds its old rows by this
// code alone, so no other sale may carry it.
const QString kOffline = QStringLiteral("OFFLINE");
// The dates of a list are parsed in parts at once, of this many dates at least.
constexpr size_t kDatesPerPart = 1000;
// Sales matched by their keys in parts at once, of this many at least.
constexpr size_t kSalesPerPart = 1000;
const QString kNotSynced = QStringLiteral("Non synchronisee");
// The backend's words for a refused queued sale, kept in a snapshot's row (never stored).
constexpr const char* kRefusalKey = "refusal";

// The value under key as text; empty when missing, null, or map is no object.
QString textAt(const rec::Json& map, const char* key)
{
    return rec::anyTextOr(rec::at(map, key));
}

// The first key present (not null) as text; none when no key is.
std::optional<QString> firstPresentText(const rec::Json& map, std::initializer_list<std::string_view> keys)
{
    return rec::anyText(rec::fallback(map, keys));
}

// A missing key or an unreadable number counts as 0, so that one bad field does not keep the sale
// off the list.
rec::Number numberAt(const rec::Json& map, const char* key)
{
    if (!map.is_object())
        return 0;
    auto found = map.find(key);
    if (found == map.end())
        return 0;
    return rec::parseNumber(rec::Value(*found)).value_or(rec::Number(0));
}

// One lasting object, so that objectAt() can return a reference even when it finds nothing.
const rec::Json& emptyObject()
{
    static const rec::Json empty = rec::Json::object();
    return empty;
}

// The result refers into map, or to the shared empty object, so map must outlive it.
const rec::Json& objectAt(const rec::Json& map, const char* key)
{
    if (!map.is_object())
        return emptyObject();
    auto found = map.find(key);
    return found != map.end() && found->is_object() ? *found : emptyObject();
}

} // namespace

// Recognises the same queued sale when several stores hold it. A missing field leaves its place
// empty, so the others keep their positions: reference A12 with only an amount of 500 gives
// A12||||500.
QString offlineSnapshotKey(const rec::Json& row)
{
    const rec::Json& transaction = objectAt(row, "transaction");
    return QStringList{textAt(transaction, "Reference"), textAt(transaction, "Referenceticket"),
                       textAt(transaction, "SalesId"), textAt(row, "createdAt"), textAt(transaction, "Amount")}
        .join(QLatin1Char('|'));
}

// Reads the cubit, the queue store and the legacy storage in this order, and the first copy of a
// sale wins. A failure of the cubit or of the store is logged and the reading goes on with the
// next source.
QCoro::Task<std::vector<rec::Json>> loadOfflinePendingSnapshot(PosOfflineCashSaleCubit* queue,
                                                               OfflineSalesQueueRepository& repository)
{
    std::vector<rec::Json> rows;
    QSet<QString> seen;
    // Only the signed-in shop's sales: another shop's queued sales are its own (they stay queued
    // for its session). A sale that names no shop is never sent; every shop lists it, so that it
    // is seen rather than kept out of sight for ever.
    const std::optional<OfflineSaleOwner> session = OfflineSaleOwner::ofSession();
    const auto addRows = [&](const std::vector<rec::Json>& more) {
        for (const rec::Json& row : more) {
            // Without a session no row is taken, not even one that names no shop.
            if (!row.is_object() || !session)
                continue;
            const std::optional<QString> shop = OfflineSaleOwner::shopOf(row);
            if (shop && !shop->isEmpty() && *shop != session->shop)
                continue;
            const QString key = offlineSnapshotKey(row);
            if (seen.contains(key))
                continue;
            seen.insert(key);
            rows.push_back(row);
        }
    };
    // The cubit can be destroyed while its read is awaited, so the guarded pointer is tested again
    // before its state is used. If the re-read fails, the sales it already holds are still listed.
    if (QPointer<PosOfflineCashSaleCubit> holder = queue) {
        try {
            co_await holder->refreshFromStorage();
        } catch (const std::exception& error) {
            qCWarning(appLog).noquote() << "The offline queue could not be re-read:" << error.what();
        }
        if (holder)
            addRows(holder->state());
    }
    try {
        co_await repository.init();
        addRows(co_await repository.getAll());
    } catch (const std::exception& error) {
        qCWarning(appLog).noquote() << "The offline queue store could not be read:" << error.what();
    }
    const QVariant legacy = co_await LocalStorage(StorageKeys::offLineCashSales).getData();
    if (auto legacyRows = readLegacyOfflineSales(legacy))
        addRows(*legacyRows);
    if (!rows.empty())
        co_await noteRefusals(rows, repository.databasePath());
    co_return rows;
}

// Writes the backend's words into the matching rows in place. rows is a reference used after a
// co_await, so the caller must keep it alive until the task ends. When the log cannot be read, the
// rows stay unmarked and are listed as plain waiting sales.
QCoro::Task<> noteRefusals(std::vector<rec::Json>& rows, QString databasePath)
{
    QHash<QString, QString> refused;
    try {
        OfflineSaleSendLog log(databasePath);
        refused = co_await log.refusals();
    } catch (const std::exception& error) {
        qCWarning(appLog).noquote() << "The refusals of the queued sales could not be read:" << error.what();
        co_return;
    }
    for (rec::Json& row : rows) {
        // The log goes by the uploader's own key, not by offlineSnapshotKey().
        const auto words = refused.constFind(OfflineSalesUploader::sendLogKeyOf(row));
        if (words != refused.cend())
            row[kRefusalKey] = rec::toStd(*words);
    }
}

QString offlineRefusalText(const rec::Json& row)
{
    const rec::Value words = rec::at(row, kRefusalKey);
    // An empty text tells the caller that the row carries no refusal.
    if (words.absent())
        return {};
    return refusedWriteMessage(QString::fromLatin1(OfflineSaleWrite::kind), rec::anyTextOr(words));
}

std::vector<SaleHistoryModel> buildOfflinePendingSales(const std::vector<rec::Json>& snapshot,
                                                       const std::optional<QString>& referenceFilter)
{
    // The filter is trimmed and compared in lower case anywhere in the reference: "a12" finds
    // CA123. A missing or blank filter lets every reference through.
    const QString filter = referenceFilter.value_or(QString()).trimmed().toLower();
    std::vector<SaleHistoryModel> rows;
    for (const rec::Json& row : snapshot) {
        if (!row.is_object())
            continue;
        auto transactionEntry = row.find("transaction");
        if (transactionEntry == row.end() || !transactionEntry->is_object())
            continue;
        const rec::Json& transaction = *transactionEntry;
        const rec::Json& payment = objectAt(row, "payment");

        // The ticket or the id stands in only when Reference is missing or null; a Reference that
        // is present but empty is taken as it is.
        const QString reference = firstPresentText(transaction, {"Reference", "Referenceticket", "SalesId"}).value_or(QString());
        if (!filter.isEmpty() && !reference.toLower().contains(filter))
            continue;
        const QString saleId = firstPresentText(transaction, {"SalesId"}).value_or(reference);
        const rec::Number amount = numberAt(transaction, "Amount");

        QString date;
        std::optional<QString> dateText = firstPresentText(row, {"createdAt"});
        if (!dateText)
            dateText = firstPresentText(transaction, {"Date", "TransactionDate"});
        // A sale whose date is missing or unreadable gets the present moment, which sorts it among
        // the newest instead of losing it.
        if (const auto parsed = dateText ? rec::parseIsoDate(*dateText) : std::nullopt)
            date = rec::isoText(*parsed);
        else
            date = rec::isoText(currentLocalDateTime());

        // Only a JSON true counts, not 1 or the text "true". The queue marks the whole sale, so
        // the flag is copied to each of its lines.
        const bool isGift = transaction.value("IsGift", rec::Json()) == true;
        std::vector<SoldProductModel> lines;
        auto products = transaction.find("SalesProducts");
        if (products != transaction.end() && products->is_array()) {
            for (const rec::Json& item : *products) {
                if (!item.is_object())
                    continue;
                SoldProductModel line;
                line.quantity = numberAt(item, "Quantity");
                line.sellingprice = numberAt(item, "ProductAmount");
                // The queue's ProductAmount is the price of one unit, while the model's
                // productAmount is the total of the line: 3 units at 500 give 1500.
                line.productAmount = line.sellingprice * line.quantity;
                line.productId = textAt(item, "Productid");
                line.productName = textAt(item, "Name");
                line.isGift = isGift;
                line.promoRate = 0;
                lines.push_back(line);
            }
        }

        const QString ticket = firstPresentText(transaction, {"Referenceticket"}).value_or(reference);
        QString label = offlinePaymentMethodLabel(transaction, payment);
        // Refused by the backend: its words, where the row names its payment.
        if (const QString refusal = offlineRefusalText(row); !refusal.isEmpty())
            label += QStringLiteral(" — ")
                   + Texts::refused2() + refusal;
        // One payment line carries the sale's full amount, in step with the totalPaid and the
        // remaining 0 set below. The prefix keeps its id apart from the sale's own: sale 42 gets
        // offline_42.
        TransactionModel line;
        line.beneficiaryTransactionId = QStringLiteral("offline_") + saleId;
        line.transactiondate = date;
        line.amount = amount;
        line.transactiontypename = label;
        line.method = label;
        line.transactionstatus = QStringLiteral("PENDING_SYNC");
        line.referenceticket = ticket;
        line.reference = reference;
        line.number = QString();
        line.feesRate = 0;

        SaleHistoryModel sale;
        sale.saleId = saleId;
        sale.reference = reference;
        sale.date = date;
        sale.totalAmount = amount;
        sale.totalPaid = amount;
        sale.remainingAmount = 0;
        sale.status = kNotSynced;
        sale.statusCode = kOffline;
        sale.saleStatusHistory = rec::Json::array();
        sale.referenceTicket = ticket;
        sale.isDeliveryTakeAway = false;
        sale.isFullyPaid = true;
        sale.isGift = isGift;
        sale.salesProducts = std::move(lines);
        sale.beneficiaryTransactions = {line};
        rows.push_back(std::move(sale));
    }
    return rows;
}

// Falls back from the id to the reference, then to the date and amount. Two sales with neither id
// nor reference therefore count as one when both their date and their amount are the same.
QString saleUniqueKey(const SaleHistoryModel& sale)
{
    if (!sale.saleId.isEmpty())
        return sale.saleId;
    if (!sale.reference.isEmpty())
        return sale.reference;
    return sale.date + QLatin1Char('_') + sale.totalAmount.toString();
}

// Returns indexes into sales and leaves the sales where they are: sales of 9, 11 and 10 o'clock
// give 1, 2, 0.
std::vector<size_t> newestFirstOrder(const std::vector<SaleHistoryModel>& sales)
{
    // Parsing a date takes longer than comparing: each date is parsed once, thousands in parts at
    // once.
    std::vector<std::optional<qint64>> moments(sales.size());
    const size_t parts = partsForCount(sales.size(), kDatesPerPart);
    // Each part writes only the slots of its own range, and the vector has its full size
    // beforehand, so no lock is needed.
    runInParts(parts, [&](size_t part) {
        const PartRange range = partRange(sales.size(), parts, part);
        for (size_t i = range.first; i < range.end; ++i)
            moments[i] = rec::isoMoment(sales[i].date);
    });
    std::vector<size_t> order(sales.size());
    std::iota(order.begin(), order.end(), size_t(0));
    // Sales of the same moment keep the order they came in.
    std::stable_sort(order.begin(), order.end(), [&moments](size_t a, size_t b) {
        return moments[a] && moments[b] && *moments[a] > *moments[b];
    });
    return order;
}

void sortSalesNewestFirst(std::vector<SaleHistoryModel>& sales)
{
    const std::vector<size_t> order = newestFirstOrder(sales);
    // An order that is already 0, 1, 2 and so on means that nothing has to move, which spares the
    // second vector.
    if (std::is_sorted(order.begin(), order.end()))
        return;
    std::vector<SaleHistoryModel> sorted;
    sorted.reserve(sales.size());
    for (size_t from : order)
        sorted.push_back(std::move(sales[from]));
    sales = std::move(sorted);
}

void appendOfflinePendingSales(std::vector<SaleHistoryModel>& sales, const std::vector<SaleHistoryModel>& rows)
{
    if (rows.empty())
        return;
    // The keys of the rows added go in here too, so two queued rows with the same key give one
    // sale. The new rows stand at the end, unsorted.
    QSet<QString> keys;
    for (const SaleHistoryModel& sale : sales)
        keys.insert(saleUniqueKey(sale));
    for (const SaleHistoryModel& row : rows) {
        const QString key = saleUniqueKey(row);
        if (keys.contains(key))
            continue;
        keys.insert(key);
        sales.push_back(row);
    }
}

void mergeOfflinePendingSales(std::vector<SaleHistoryModel>& sales, const std::vector<SaleHistoryModel>& rows)
{
    appendOfflinePendingSales(sales, rows);
    sortSalesNewestFirst(sales);
}

void reconcileOfflinePendingSales(std::vector<SaleHistoryModel>& sales, const std::vector<SaleHistoryModel>& rows)
{
    // The queued rows of the last time go first. Otherwise a sale that has left the queue would
    // stay listed, and an updated one would be held back by its own old row, which has the same
    // key.
    std::erase_if(sales, [](const SaleHistoryModel& sale) { return sale.statusCode == kOffline; });
    mergeOfflinePendingSales(sales, rows);
}

// Does for SaleRows what reconcileOfflinePendingSales() does for a vector, but builds a new list
// and leaves shown as it is. When positions is given, it receives for each row of shown its place
// in the result, or SIZE_MAX for an old queued row that was left out.
SaleRows withOfflinePendingSales(const SaleRows& shown, const std::vector<SaleHistoryModel>& rows, std::vector<size_t>* positions)
{
    SaleRows::Builder merged(&shown);
    merged.reserve(shown.size() + rows.size());
    std::vector<size_t> from; // the sale of `shown` each row was, SIZE_MAX for a queued one
    from.reserve(shown.size() + rows.size());
    // Where each listed key is: a sale of `shown` (its index), or a queued row (-1 - its index);
    // only wanted when there are queued rows to match (a day holds tens of thousands of sales).
    QMultiHash<size_t, std::ptrdiff_t> listed;
    for (size_t i = 0; i < shown.size(); ++i) {
        if (shown.row(i).offline)
            continue;
        // The key of a row must be the same hash as qHash() of its saleUniqueKey(), which the loop
        // below looks up; otherwise a sale already listed would appear a second time.
        if (!rows.empty())
            listed.insert(shown.row(i).key, std::ptrdiff_t(i));
        from.push_back(i);
        merged.add(shown, i);
    }
    for (size_t q = 0; q < rows.size(); ++q) {
        const QString key = saleUniqueKey(rows[q]);
        const size_t hash = qHash(key);
        bool known = false;
        // Equal hashes are told apart by the keys themselves (read from their texts).
        for (auto at = listed.constFind(hash); at != listed.cend() && at.key() == hash && !known; ++at)
            known = saleUniqueKey(at.value() >= 0 ? shown.at(size_t(at.value())) : rows[size_t(-1 - at.value())]) == key;
        if (known)
            continue;
        // Queued row 0 is stored as -1 and row 2 as -3, and -1 - value leads back to the index. A
        // plain minus sign could not tell queued row 0 from sale 0.
        listed.insert(hash, -1 - std::ptrdiff_t(q));
        from.push_back(SIZE_MAX);
        merged.add(rows[q]);
    }
    const std::vector<size_t> sorted = merged.sortNewestFirst();
    if (positions) {
        // from and sorted both go by the order in which rows were added. If sale 4 of shown was
        // added as row 3 and sorted to place 5, then from[3] is 4, sorted[3] is 5 and positions[4]
        // becomes 5.
        positions->assign(shown.size(), SIZE_MAX);
        for (size_t at = 0; at < from.size(); ++at)
            if (from[at] != SIZE_MAX)
                (*positions)[from[at]] = sorted[at];
    }
    return merged.build();
}

QString prettyPaymentMethod(const QString& text)
{
    const QString key = text.trimmed().toLower();
    if (key == QLatin1String("bankcard") || key == QLatin1String("cheque"))
        return Texts::cheque();
    return text;
}

QString offlinePaymentMethodLabel(const rec::Json& transaction, const rec::Json& payment)
{
    // The transaction's own method comes first. The payment's Operator, then its PaidMode, are
    // read only when that is blank, and Cash is the answer when neither is present.
    const QString method = textAt(transaction, "Method").trimmed();
    if (!method.isEmpty())
        return prettyPaymentMethod(method);
    return firstPresentText(payment, {"Operator", "PaidMode"}).value_or(QStringLiteral("Cash"));
}

std::vector<QString> offlinePendingKeys(const std::vector<rec::Json>& snapshot)
{
    std::vector<QString> keys;
    for (const rec::Json& row : snapshot) {
        if (!row.is_object() || !row.contains("transaction") || !row["transaction"].is_object())
            continue;
        const rec::Json& transaction = row["transaction"];
        // A sale gives up to three keys: SalesId 42 and Reference A12 give id:42 and ref:A12. The
        // prefixes keep an id from matching a reference of the same text, and must be those of
        // identitiesFromSale(), since anyIdentityKnown() compares the two.
        for (const auto& [prefix, key] : {std::pair{"id:", "SalesId"}, std::pair{"ref:", "Reference"},
                                          std::pair{"ticket:", "Referenceticket"}}) {
            const QString value = textAt(transaction, key).trimmed();
            if (!value.isEmpty())
                keys.push_back(QString::fromLatin1(prefix) + value);
        }
    }
    return keys;
}

// Asks the backend about one cached sale. The result is found with the sale to list, absent when
// the backend does not know it or answers about another one, or noAnswer when the check itself
// failed. The sale is taken by value because it is still read after the await.
QCoro::Task<WriteLookUp<SaleHistoryModel>> verifyCachedSale(SaleHistoryModel sale)
{
    const QString id = sale.saleId.trimmed();
    // Looks the sale up by its ticket, else by its reference, else by its id. A sale with none of
    // these cannot be asked about and counts as absent.
    QString probe = sale.referenceTicket.trimmed();
    if (probe.isEmpty())
        probe = sale.reference.trimmed();
    if (probe.isEmpty())
        probe = id;
    if (probe.isEmpty())
        co_return WriteLookUp<SaleHistoryModel>::absent();
    WriteLookUp<TransactionResponseModel> answer;
    try {
        answer = co_await SaleRequests::lookUpSaleByReference(probe);
    } catch (const std::exception& error) {
        qCWarning(appLog).noquote() << "A cached sale could not be checked:" << error.what();
        co_return WriteLookUp<SaleHistoryModel>::noAnswer();
    }
    if (answer.outcome != WriteOutcome::done)
        co_return answer.outcome == WriteOutcome::notDone ? WriteLookUp<SaleHistoryModel>::absent()
                                                          : WriteLookUp<SaleHistoryModel>::noAnswer();
    const TransactionResponseModel& reply = *answer.record;
    if (!reply.isSuccess)
        co_return WriteLookUp<SaleHistoryModel>::absent();
    const std::optional<SaleHistoryModel>& detail = reply.saleHistoryDetail;
    const QString serverReference = (detail && !detail->reference.isEmpty() ? detail->reference : reply.reference.value_or(QString())).trimmed();
    const QString serverTicket = detail ? detail->referenceTicket.trimmed() : QString();
    const QString serverId = (detail && !detail->saleId.isEmpty() ? detail->saleId : reply.salesId).trimmed();
    // The answer must be about this very sale, so its reference, ticket or id has to agree. Ids
    // are compared only when the cached sale has one, as two empty ids would otherwise match.
    const bool matches = serverReference == probe || serverTicket == probe || (!id.isEmpty() && serverId == id);
    // An answer without details counts only when it brings an id that isValidServerSaleId()
    // accepts.
    if (!matches || (!detail && !isValidServerSaleId(serverId)))
        co_return WriteLookUp<SaleHistoryModel>::absent();
    // The backend's details replace the cached sale when there are some. The ticket comes from the
    // chosen sale, else from its reference, and only then from the cached copy.
    const SaleHistoryModel& base = detail ? *detail : sale;
    SaleHistoryModel::Changes changes;
    if (!base.referenceTicket.trimmed().isEmpty())
        changes.referenceTicket = base.referenceTicket;
    else if (!base.reference.trimmed().isEmpty())
        changes.referenceTicket = base.reference;
    else if (detail)
        changes.referenceTicket = sale.referenceTicket;
    co_return WriteLookUp<SaleHistoryModel>::found(base.copyWith(changes));
}

// The set holds hashes and not texts, so each lookup has to hash its key with the same qHash().
void addIdentities(SaleIdentities& identities, const SaleHistoryModel& sale)
{
    for (const QString& key : identitiesFromSale(sale))
        identities.insert(qHash(key));
}

namespace {

// The cached sales that neither the backend's list nor the queue accounts for, and the keys they
// are matched against.
struct UnaccountedCachedSales {
    SaleIdentities known;   // of the backend's list, and of the sales added after it
    SaleIdentities pending; // of the queue
    std::vector<SaleHistoryModel> sales;
};

bool anyIdentityKnown(const SaleHistoryModel& sale, const SaleIdentities& known, const SaleIdentities& pending)
{
    // One key in common is enough: a sale known by its ticket is known even when its id is new to
    // both sets.
    const std::vector<QString> keys = identitiesFromSale(sale);
    return std::any_of(keys.begin(), keys.end(), [&](const QString& key) {
        const size_t hash = qHash(key);
        return known.contains(hash) || pending.contains(hash);
    });
}

SaleIdentities identitiesOf(const std::vector<SaleHistoryModel>& sales)
{
    // A busy day holds thousands of sales: their keys are made in parts at once.
    const size_t parts = partsForCount(sales.size(), kSalesPerPart);
    // Each part fills a set of its own, and the sets are joined only after all parts are done, so
    // the parts share nothing they write to.
    std::vector<SaleIdentities> ofParts(parts);
    runInParts(parts, [&](size_t part) {
        const PartRange range = partRange(sales.size(), parts, part);
        for (size_t i = range.first; i < range.end; ++i)
            addIdentities(ofParts[part], sales[i]);
    });
    SaleIdentities all;
    for (const SaleIdentities& some : ofParts)
        all.unite(some);
    return all;
}

UnaccountedCachedSales unaccountedCachedSales(const SaleIdentities& server, const CachedSales& cached,
                                              const std::vector<rec::Json>& snapshot)
{
    UnaccountedCachedSales found;
    found.known = server;
    for (const QString& key : offlinePendingKeys(snapshot))
        found.pending.insert(qHash(key));
    // The parts read known and pending at the same time, so neither set may change before this
    // call returns. The cached sales are not compared with each other here: two copies of one sale
    // both come through, and cachedSalesToAdd() drops the second.
    found.sales = readInParts<SaleHistoryModel>(cached.count, kSalesPerPart, [&](size_t i) -> std::optional<SaleHistoryModel> {
                      std::optional<SaleHistoryModel> sale = cached.at(i);
                      if (!sale || anyIdentityKnown(*sale, found.known, found.pending))
                          return std::nullopt;
                      return sale;
                  }).value_or(std::vector<SaleHistoryModel>());
    return found;
}

} // namespace

// Returns only the sales to add, not the merged list. Each one added joins the known keys, so a
// later copy of it is dropped, often before the backend is asked. The parameters are values or
// shared pointers because the task goes on after its first await.
QCoro::Task<std::vector<SaleHistoryModel>> cachedSalesToAdd(std::shared_ptr<const SaleIdentities> server, CachedSales cached,
                                                            std::vector<rec::Json> snapshot)
{
    // A busy day holds thousands of sales on either side: they are matched on the pool, and what
    // the cached sales held is let go there (the list does not wait for it).
    const auto given = std::make_shared<CachedSales>(std::move(cached));
    const QFuture<std::shared_ptr<UnaccountedCachedSales>> matched = inBackgroundShared([server, given, snapshot] {
        UnaccountedCachedSales found = unaccountedCachedSales(*server, *given, snapshot);
        *given = CachedSales();
        if (found.sales.empty())
            found = UnaccountedCachedSales(); // nothing to check: the keys go here too
        return found;
    });
    // The pool has finished with the result by now, so the loop can add to its known keys without
    // a lock.
    const std::shared_ptr<UnaccountedCachedSales> unaccounted = co_await matched;
    std::vector<SaleHistoryModel> added;
    for (const SaleHistoryModel& sale : unaccounted->sales) {
        // A sale added before this one may account for it.
        if (anyIdentityKnown(sale, unaccounted->known, unaccounted->pending))
            continue;
        // A sale that the backend answers it does not know is neither listed nor kept for the next
        // load: it is in no queue and on no server, so it is no sale of the day. A check without
        // an answer tells nothing: the sale stays as the cache had it, to be checked next time.
        const WriteLookUp<SaleHistoryModel> checked = co_await verifyCachedSale(sale);
        if (checked.outcome == WriteOutcome::notDone) {
            qCInfo(appLog).noquote() << QStringLiteral("A cached sale the backend does not know is dropped: ")
                    + (sale.referenceTicket.trimmed().isEmpty() ? sale.reference : sale.referenceTicket);
            continue;
        }
        const SaleHistoryModel row = checked.record ? *checked.record : sale;
        // The backend's record can carry keys that the cached copy lacked, so it is matched again:
        // a sale cached with only ticket T7 may come back with id 42, which is already listed.
        if (anyIdentityKnown(row, unaccounted->known, unaccounted->pending))
            continue;
        addIdentities(unaccounted->known, row);
        added.push_back(row);
    }
    co_return added;
}

// Brings plain vectors into the form that the overload above takes: the backend's sales become
// hashed keys, made on the pool, and the cached ones a count with a function that reads one sale.
QCoro::Task<std::vector<SaleHistoryModel>> cachedSalesToAdd(std::shared_ptr<const std::vector<SaleHistoryModel>> server,
                                                            std::vector<SaleHistoryModel> cached, std::vector<rec::Json> snapshot)
{
    const QFuture<std::shared_ptr<SaleIdentities>> identified = inBackgroundShared([server] { return identitiesOf(*server); });
    const std::shared_ptr<const SaleIdentities> known = co_await identified;
    const auto kept = makeSharedList(std::move(cached));
    // The function holds a share of the list, which therefore lives as long as a copy of the
    // function does. Each call returns a copy of one sale.
    CachedSales sales{kept->size(), [kept](size_t i) { return std::optional<SaleHistoryModel>((*kept)[i]); }};
    co_return co_await cachedSalesToAdd(known, std::move(sales), std::move(snapshot));
}

QCoro::Task<std::vector<SaleHistoryModel>> reconcileWithTodayCache(std::vector<SaleHistoryModel> server,
                                                                   std::vector<SaleHistoryModel> cached,
                                                                   std::vector<rec::Json> snapshot)
{
    const auto shared = std::make_shared<std::vector<SaleHistoryModel>>(std::move(server));
    std::vector<SaleHistoryModel> added = co_await cachedSalesToAdd(shared, std::move(cached), std::move(snapshot));
    // The list is read only while cachedSalesToAdd() runs, so its sales can be moved out now
    // instead of copied.
    std::vector<SaleHistoryModel> merged = std::move(*shared);
    // The added sales stand after the backend's own; the result is not sorted by date here.
    std::move(added.begin(), added.end(), std::back_inserter(merged));
    co_return merged;
}
