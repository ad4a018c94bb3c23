/*
 * Keeps a copy of one day's sales in the local cache, as a JSON array stored beside the day it
 * belongs to, and gives it back only while that day lasts. A save normalizes, filters and encodes
 * the list on a background job, then writes the text and after it the day. A load tests the day
 * first and then decodes through the same normalizing and filtering. The save counter belongs to
 * the UI thread and lets an overtaken save end without writing.
 */
#include "app/presentation/screens/selling/today_sales_cache_store.h"

#include "app/data/local_cache_store.h"
#include "app/data/storage_keys.h"
#include "app/utils/app_log.h"
#include "app/utils/now_source.h"
#include "app/utils/parallel_parts.h"
#include "app/utils/pool_job.h"

#include <qcoro/qcorofuture.h>

#include <memory>

namespace {

// The stored day and the sales' dates are compared as text, so both must be written in this one
// format.
const QString kDayFormat = QStringLiteral("yyyy-MM-dd");
// The day's sales are read in parts at once, of this many sales at least.
constexpr size_t kSalesPerPart = 250;
// The number of the latest save begun (UI thread).
quint64 g_latestSave = 0;

bool isBlank(const QString& text)
{
    return text.trimmed().isEmpty();
}

} // namespace

QString TodaySalesCacheStore::_todayKey()
{
    return currentLocalDateTime().toString(kDayFormat);
}

// A sale counts when at least one of its three identifiers is not blank and its date reads and
// falls on the given day; a sale without a readable date is left out.
bool TodaySalesCacheStore::_isUsableSaleOf(const SaleHistoryModel& sale, const QString& day)
{
    if (isBlank(sale.saleId) && isBlank(sale.reference) && isBlank(sale.referenceTicket))
        return false;
    std::optional<QDateTime> date = rec::parseIsoDate(sale.date);
    if (!date || !date->isValid())
        return false;
    if (date->timeSpec() != Qt::LocalTime)
        date = date->toUTC();
    return date->toString(kDayFormat) == day;
}

// Fills a blank ticket from the reference: a blank ticket with reference "R-12" becomes ticket
// "R-12". With both blank the sale comes back as it was.
SaleHistoryModel TodaySalesCacheStore::_normalizeSale(const SaleHistoryModel& sale)
{
    std::optional<QString> ticket;
    if (!isBlank(sale.referenceTicket))
        ticket = sale.referenceTicket;
    else if (!isBlank(sale.reference))
        ticket = sale.reference;
    if (!ticket)
        return sale;
    SaleHistoryModel::Changes changes;
    changes.referenceTicket = ticket;
    return sale.copyWith(changes);
}

// The otp value of each payment is replaced by null, so the cached text does not carry it; the key
// itself stays.
rec::Json TodaySalesCacheStore::storedForm(const SaleHistoryModel& sale)
{
    rec::Json map = sale.toMap();
    auto payments = map.find("beneficiaryTransactions");
    if (payments != map.end() && payments->is_array()) {
        for (rec::Json& payment : *payments) {
            if (payment.is_object() && payment.contains("otp"))
                payment["otp"] = nullptr;
        }
    }
    return map;
}

QString TodaySalesCacheStore::storedText(const std::vector<SaleHistoryModel>& sales, const QString& day)
{
    rec::Json array = rec::Json::array();
    for (const SaleHistoryModel& sale : sales) {
        const SaleHistoryModel normalized = _normalizeSale(sale);
        if (_isUsableSaleOf(normalized, day))
            array.push_back(storedForm(normalized));
    }
    return rec::dump(array);
}

// Text that does not parse, or is not an array, gives an empty list. One bad element is dropped
// alone and the others are kept.
std::vector<SaleHistoryModel> TodaySalesCacheStore::salesOfStoredText(const QByteArray& stored, const QString& day)
{
    std::vector<SaleHistoryModel> sales;
    rec::Json array;
    try {
        array = rec::parse(stored);
    } catch (const std::exception& error) {
        qCWarning(appLog).noquote() << "The day's sales cache does not read:" << error.what();
        return sales;
    }
    if (!array.is_array())
        return sales;
    // A busy day holds thousands of sales: read in parts at once.
    const rec::Json& elements = array;
    // Runs for several indexes at once, so it must only read what it captures. Errors are caught
    // here, for each sale, so that one cannot end the whole read.
    const auto read = [&elements, &day](size_t i) -> std::optional<SaleHistoryModel> {
        if (!elements[i].is_object())
            return std::nullopt;
        try {
            SaleHistoryModel sale = _normalizeSale(SaleHistoryModel::fromMap(elements[i]));
            if (_isUsableSaleOf(sale, day))
                return sale;
        } catch (const std::exception& error) {
            qCWarning(appLog).noquote() << "A cached sale does not read:" << error.what();
        }
        return std::nullopt;
    };
    // With 250 sales a part at least, 1000 elements make four parts at most. When the parts give
    // no result, the still empty list stands in.
    return readInParts<SaleHistoryModel>(elements.size(), kSalesPerPart, read).value_or(sales);
}

QCoro::Task<> TodaySalesCacheStore::saveToday(std::vector<SaleHistoryModel> sales)
{
    // Taken before the wait below, so that a later call raises the counter past this number.
    const quint64 save = ++g_latestSave;
    // Fixed once, so the filter and the stored day agree even if midnight passes during the
    // encoding.
    const QString day = _todayKey();
    // The copy goes to the store of the list it was made from, even where another one has
    // replaced it by the time the text is ready (a store reopened elsewhere, tests).
    const std::shared_ptr<LocalCacheStore> store = LocalCacheStore::instance().shared_from_this();
    const auto kept = std::make_shared<const std::vector<SaleHistoryModel>>(std::move(sales));
    const QFuture<QString> encoded = inBackground([kept, day] { return storedText(*kept, day); });
    const QString text = co_await encoded;
    // A newer list began its own save meanwhile: only the newest is written.
    if (save != g_latestSave)
        co_return;
    // The day goes last and only after the text was written: when the text fails, the stored day
    // does not vouch for it.
    if (co_await store->write(QString::fromLatin1(StorageKeys::todaySalesCacheV2), text))
        co_await store->write(QString::fromLatin1(StorageKeys::todaySalesCacheDateV2), day);
}

// The day is read first, so a copy of another day is neither fetched nor decoded. A missing or
// differently typed entry gives an empty list.
QCoro::Task<std::vector<SaleHistoryModel>> TodaySalesCacheStore::loadToday()
{
    const QString day = _todayKey();
    const QVariant storedDay = co_await LocalCacheStore::instance().read(QString::fromLatin1(StorageKeys::todaySalesCacheDateV2));
    if (storedDay.typeId() != QMetaType::QString || storedDay.toString() != day)
        co_return std::vector<SaleHistoryModel>();
    const QVariant stored = co_await LocalCacheStore::instance().readBytes(QString::fromLatin1(StorageKeys::todaySalesCacheV2));
    if (stored.typeId() != QMetaType::QByteArray || stored.toByteArray().isEmpty())
        co_return std::vector<SaleHistoryModel>();
    const QByteArray text = stored.toByteArray();
    const QFuture<std::shared_ptr<std::vector<SaleHistoryModel>>> decoded =
        inBackgroundShared([text, day] { return salesOfStoredText(text, day); });
    co_return std::move(*co_await decoded);
}
