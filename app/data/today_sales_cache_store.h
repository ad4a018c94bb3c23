#pragma once

#include "app/data/models/pos/sale_history_model.h"

#include <QByteArray>
#include <QDate>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>
#include <vector>

// The day's sales as the all-sales list last received them, kept in the local cache store so that
// the list can show them when the backend cannot be reached:
//   "today_sales_cache_v2"       JSON array of SaleHistoryModel::toMap objects
//   "today_sales_cache_date_v2"  the local day it was written, "yyyy-MM-dd"
// It is valid for that day only. One-time codes ("otp") of the payment lines are never written:
// the key stays, its value is null. The selling side's own cache ("today_sales_cache_v1") is
// another store. Today is read through currentLocalDateTime(). Encoding and decoding the list run
// on the work pool; of saves that overlap, only the one begun last is written.
class TodaySalesCacheStore {
public:
    // The sales of a list read where the list keeps them: the i-th of `count`. Whatever it reads
    // stays alive as long as the function does (it holds its own share of the list).
    using SaleAt = std::function<const SaleHistoryModel&(size_t)>;

    // Replaces the cache with today's usable sales (normalised), in their order. Holds nothing
    // of its caller: a list may go on without waiting for it.
    static QCoro::Task<> saveToday(std::vector<SaleHistoryModel> sales);
    // The same for the `count` sales of a list shown, read where it keeps them (no copy of them).
    static QCoro::Task<> saveToday(size_t count, SaleAt at);
    // The saves begun and not yet written or given up.
    static int savesUnderWay();
    // The cached sales of today; empty when the cache is of another day or unreadable.
    static QCoro::Task<std::vector<SaleHistoryModel>> loadToday();

    // Today's local date, "yyyy-MM-dd".
    static QString _todayKey();
    // At least one of saleId, reference, referenceTicket not blank, and a date-time of the day
    // (a date with a zone designator or an offset counts for its UTC day).
    static bool _isUsableSaleOf(const SaleHistoryModel& sale, const QDate& day);
    // The reference that fills a blank referenceTicket, when there is one.
    static std::optional<QString> _ticketToFill(const SaleHistoryModel& sale);
    // The sale with referenceTicket filled from reference when it is blank.
    static SaleHistoryModel _normalizeSale(SaleHistoryModel sale);
    // The stored form of one sale, normalised: its map with every payment's "otp" set to null.
    static rec::Json storedForm(const SaleHistoryModel& sale);
    // The stored text of the usable sales of the day, normalised; reads only its arguments. A
    // day of thousands of sales is written in parts at once.
    static QString storedText(const std::vector<SaleHistoryModel>& sales, const QString& day);
    // The same text in UTF-8, as the store keeps it.
    static QByteArray storedBytes(const std::vector<SaleHistoryModel>& sales, const QString& day);
    static QByteArray storedBytes(size_t count, const SaleAt& at, const QString& day);
    // The usable sales of the day in a stored text; none when it does not read as an array.
    static std::vector<SaleHistoryModel> salesOfStoredText(const QByteArray& stored, const QString& day);
};
