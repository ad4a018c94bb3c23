#pragma once

// The cash sales that still wait in the offline queue, as the sales history shows them, and the
// merging of the day's cache with the backend's list. Free of any screen state.

#include "app/data/models/pos/sale_history_model.h"
#include "app/data/models/record.h"
#include "app/data/sale_identities.h"
#include "app/data/writes/write_outcome.h"
#include "app/presentation/screens/history/sale_rows.h"

#include <QSet>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class OfflineSalesQueueRepository;
class PosOfflineCashSaleCubit;

// ---- snapshot of the queue --------------------------------------------------------------------
// The queued sales from every place one can be kept, each once (by its reference, ticket, sale
// id, "createdAt" and amount): the application's queue holder (re-read from storage first), the
// queue store's rows, the legacy preference "offLineCashSales". A failing source gives nothing.
// Only the sales of the signed-in shop (OfflineSaleOwner::shopOf); none without a session. A sale
// the backend refused carries its words (noteRefusals).
QCoro::Task<std::vector<rec::Json>> loadOfflinePendingSnapshot(PosOfflineCashSaleCubit* queue,
                                                               OfflineSalesQueueRepository& repository);
// The snapshot key of a queued sale (the five texts joined with "|").
QString offlineSnapshotKey(const rec::Json& row);
// Marks in each row of a snapshot the backend's words when it refused that sale (the send log in
// the queue's file at databasePath).
QCoro::Task<> noteRefusals(std::vector<rec::Json>& rows, QString databasePath);
// The backend's words for a row of a snapshot it refused (or a plain refusal when it gave none);
// empty when it was not refused.
QString offlineRefusalText(const rec::Json& row);

// ---- history rows of queued sales ---------------------------------------------------------------
// One history row per queued sale whose reference contains the filter (trimmed, any case; no
// filter keeps all): statusCode "OFFLINE", status "Non synchronisee", one payment line
// "offline_<sale id>" in state "PENDING_SYNC", whose method also tells the backend's refusal in
// its words. Rows that are not maps are skipped.
std::vector<SaleHistoryModel> buildOfflinePendingSales(const std::vector<rec::Json>& snapshot,
                                                       const std::optional<QString>& referenceFilter);
// saleId, else reference, else date + "_" + totalAmount.
QString saleUniqueKey(const SaleHistoryModel& sale);
// Appends the rows whose unique key is not in sales yet.
void appendOfflinePendingSales(std::vector<SaleHistoryModel>& sales, const std::vector<SaleHistoryModel>& rows);
// The same, then sorts by date, newest first.
void mergeOfflinePendingSales(std::vector<SaleHistoryModel>& sales, const std::vector<SaleHistoryModel>& rows);
// Where each sale goes when sorted by the ISO-8601 date, newest first (the index of the sale
// listed first, then of the second...); a date that does not parse compares equal to any, and
// equal dates keep their order. Each date is parsed once.
std::vector<size_t> newestFirstOrder(const std::vector<SaleHistoryModel>& sales);
// Sorts by newestFirstOrder.
void sortSalesNewestFirst(std::vector<SaleHistoryModel>& sales);
// Takes out the "OFFLINE" rows of sales, then merges the rows in again.
void reconcileOfflinePendingSales(std::vector<SaleHistoryModel>& sales, const std::vector<SaleHistoryModel>& rows);
// The same for the rows of a list: the sales of `shown` that are not queued ones (their texts
// shared), then each queued row whose unique key is not listed yet, newest first. `positions`
// (when given) gets where each sale of `shown` went (SIZE_MAX for a queued one taken out).
SaleRows withOfflinePendingSales(const SaleRows& shown, const std::vector<SaleHistoryModel>& rows,
                                 std::vector<size_t>* positions = nullptr);

// ---- payment labels ---------------------------------------------------------------------------
// The transaction's "Method" (pretty), else the payment's "Operator", else its "PaidMode", else "Cash".
QString offlinePaymentMethodLabel(const rec::Json& transaction, const rec::Json& payment);
// "bankcard" and "cheque" (any case, trimmed) read "Chèque"; anything else as it is.
QString prettyPaymentMethod(const QString& text);

// ---- the day's cache against the backend's list -------------------------------------------------
// (identitiesFromSale: app/data/sale_identities.h)
// The "id:", "ref:", "ticket:" keys of the queued sales.
std::vector<QString> offlinePendingKeys(const std::vector<rec::Json>& snapshot);
// The cached sale as the backend confirms it by its ticket (else reference, else id): found with
// the backend's copy; absent when the backend answered without confirming it (nothing to find it
// by, 404, a refusal, another sale); unknown when the search got no answer.
QCoro::Task<WriteLookUp<SaleHistoryModel>> verifyCachedSale(SaleHistoryModel sale);
// The identities of a list (identitiesFromSale of each sale), kept as their hashes: a day of
// thousands of sales is matched without keeping its keys' texts.
using SaleIdentities = QSet<size_t>;
void addIdentities(SaleIdentities& identities, const SaleHistoryModel& sale);
// The cached sales of a day: how many, and the i-th as the cache has it (none: not one to list).
struct CachedSales {
    size_t count = 0;
    std::function<std::optional<SaleHistoryModel>(size_t)> at;
};
// The cached sales of the day that the backend's list lacks, to be listed after it: each cached
// sale that neither the list (its identities) nor the queue accounts for is checked with the
// backend, one after the other; confirmed it is added (the backend's copy), answered as unknown
// it is dropped (the list is what the cache keeps), and a sale whose check got no answer is kept
// as the cache had it. The cached sales are read and matched off the UI thread, in parts at once,
// and only the unmatched ones are kept; only the checks are awaited there.
QCoro::Task<std::vector<SaleHistoryModel>> cachedSalesToAdd(std::shared_ptr<const SaleIdentities> server, CachedSales cached,
                                                            std::vector<rec::Json> snapshot);
// The same against a list of records.
QCoro::Task<std::vector<SaleHistoryModel>> cachedSalesToAdd(std::shared_ptr<const std::vector<SaleHistoryModel>> server,
                                                            std::vector<SaleHistoryModel> cached, std::vector<rec::Json> snapshot);
// The backend's list followed by cachedSalesToAdd.
QCoro::Task<std::vector<SaleHistoryModel>> reconcileWithTodayCache(std::vector<SaleHistoryModel> server,
                                                                   std::vector<SaleHistoryModel> cached,
                                                                   std::vector<rec::Json> snapshot);
