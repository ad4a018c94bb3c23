#pragma once

#include "app/data/models/pos/sale_history_model.h"
#include "app/data/models/pos/sale_texts.h"

#include <algorithm>
#include <cstdint>
#include <QByteArray>
#include <QDate>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

// The day's sales as the all-sales list last received them, kept in the local cache store so that
// the list can show them when the backend cannot be reached:
//   "today_sales_cache_v2"       JSON array of SaleHistoryModel::toMap objects
//   "today_sales_cache_date_v2"  the local day it was written, "yyyy-MM-dd"
// It is valid for that day only. One-time codes ("otp") of the payment lines are never written:
// the key stays, its value is null. The selling side's own cache ("today_sales_cache_v1") is
// another store. Today is read through currentLocalDateTime(). Encoding and decoding the list run
// on the work pool; of saves that overlap, only the one begun last is written. A list of thousands
// of sales reads the copy as texts (loadTodayTexts) and each sale of it with saleOfStoredText,
// when it needs it.
class TodaySalesCacheStore {
public:
    // The sales of a list read where the list keeps them: the i-th of `count`, read from its text
    // when the list keeps it so. Whatever it reads stays alive as long as the function does (it
    // holds its own share of the list); it is called from several threads at once.
    using SaleAt = std::function<SaleHistoryModel(size_t)>;
    // The same for a list that keeps its sales as the texts they came in: the i-th sale, and its
    // text when the list keeps it so.
    struct KeptSale {
        SaleHistoryModel sale;
        std::optional<QByteArray> text;
    };
    using KeptSaleAt = std::function<KeptSale(size_t)>;
    // The text alone of the i-th sale of such a list, when the list keeps it so: the copy is made
    // of the texts read again one by one as it goes to the file (never all of them at once).
    using KeptTextAt = std::function<std::optional<QByteArray>(size_t)>;
    // Where each cached sale is in the copy, and what it is known by (the qHash of each of its
    // identitiesFromSale): a day's keys are tens of thousands, kept in two arrays.
    struct CachedKeys {
        struct Key {
            qint64 offset = 0;
            qint64 length = 0;
            std::uint32_t firstIdentity = 0; // in identities
            std::uint32_t identityCount = 0;
        };
        std::vector<Key> keys;
        std::vector<size_t> identities;

        // Whether one of the identities of key `key` is one `known` holds.
        template <typename Known>
        bool knownBy(const Key& key, const Known& known) const
        {
            const auto first = identities.begin() + std::ptrdiff_t(key.firstIdentity);
            return std::any_of(first, first + std::ptrdiff_t(key.identityCount), [&known](size_t hash) { return known.contains(hash); });
        }
    };

    // Replaces the cache with today's usable sales (normalised), in their order. Holds nothing
    // of its caller: a list may go on without waiting for it.
    static QCoro::Task<> saveToday(std::vector<SaleHistoryModel> sales);
    // The same for the `count` sales of a list shown, read where it keeps them (no copy of them).
    static QCoro::Task<> saveToday(size_t count, SaleAt at);
    // The same for a list that keeps its sales as their texts: a sale's text is written as it
    // came, its one-time codes taken out, and the copy goes to the file a part at a time: a day
    // of tens of megabytes is never made a second time in memory. Beside the copy, each sale's
    // identities and place in it (loadTodayKeys), in the same transaction. `textAt` gives again
    // the texts `at` gave, as the copy is written.
    static QCoro::Task<> saveToday(size_t count, KeptSaleAt at, KeptTextAt textAt);
    // The saves begun and not yet written or given up.
    static int savesUnderWay();
    // The cached sales of today; empty when the cache is of another day or unreadable.
    static QCoro::Task<std::vector<SaleHistoryModel>> loadToday();
    // Where each cached sale of today is in the copy and what it is known by, without reading
    // the copy; none when the copy is of another day or was written without them (read it whole).
    static QCoro::Task<std::optional<CachedKeys>> loadTodayKeys();
    // One cached sale of today (a place given by loadTodayKeys), read alone and normalised; none
    // when it cannot be read or is no usable sale of today.
    static QCoro::Task<std::optional<SaleHistoryModel>> loadTodaySale(qint64 offset, qint64 length);
    // The same as the texts of the cached sales (each checked as JSON, none read yet: read each
    // with saleOfStoredText, and keep those _isUsableSaleOf today); none when the cache is of
    // another day or unreadable.
    static QCoro::Task<SaleTexts> loadTodayTexts();
    // One cached sale, normalised, from its text; a text that does not read gives an empty sale
    // (no identity, no date: never usable).
    static SaleHistoryModel saleOfStoredText(std::string_view text);
    // The texts of the sales in a stored text; none when it does not read as an array.
    static SaleTexts textsOfStoredText(const QByteArray& stored);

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
    static QByteArray storedBytes(size_t count, const KeptSaleAt& at, const KeptTextAt& textAt, const QString& day);
    // Where the non-null values of the members "otp" and "Otp" are in a JSON text, at any depth:
    // (offset, length) pairs; none when the text does not read whole.
    static std::optional<std::vector<std::pair<qsizetype, qsizetype>>> oneTimeCodesIn(std::string_view text);
    // The usable sales of the day in a stored text; none when it does not read as an array.
    static std::vector<SaleHistoryModel> salesOfStoredText(const QByteArray& stored, const QString& day);
};
