#pragma once

#include "app/data/models/pos/sale_history_model.h"
#include "app/data/models/record.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

// The selling screen's list of today's sales that the backend confirmed, in the preference store
// ("today_sales_cache_v1", with the day of the last write in "today_sales_cache_date_v1"). Both
// the offline uploader and the sale flow write to it; one entry per sale id (or reference for a
// sale without id), replaced in place. A write on a new day starts a fresh list.
class TodaySalesCache {
public:
    // Records a confirmed sale. `sale` may be none (it is then read by `saleId` from the backend);
    // `offlinePayload` is the queued row the sale came from, `serverDate` the backend's date of
    // the sale. Writes nothing for a sale of another day or without a usable record. Never fails.
    QCoro::Task<> _cacheSyncedSaleForToday(std::optional<SaleHistoryModel> sale, QString saleId,
                                           std::optional<rec::Json> offlinePayload = std::nullopt,
                                           std::optional<QString> serverDate = std::nullopt);

    // The sales kept for today, in order; empty when none or when the list is of another day.
    static QCoro::Task<std::vector<SaleHistoryModel>> readToday();

    // A record worth keeping: an id or a reference, a date that reads, and an amount, a line, a
    // payment or the gift mark.
    static bool hasUsableResolvedSale(const SaleHistoryModel& sale);
    // The record of a queued sale as the backend would have reported it once validated; none
    // when the row holds no "transaction" map.
    static std::optional<SaleHistoryModel> buildFallbackFromOfflinePayload(const rec::Json& row, const QString& saleId,
                                                                           const std::optional<QString>& serverDate);
    // A number unchanged; text parsed as a number; 0 otherwise.
    static rec::Number toNum(const rec::Value& value);

    // The first of "Reference", "Referenceticket", "SalesId" of a sale request map that is
    // present, as trimmed text; empty when none is.
    static QString localReferenceOf(const rec::Json& transaction);
};
