#include "app/data/today_sales_cache_store.h"

#include "app/data/cache_write_turn.h"
#include "app/data/local_cache_store.h"
#include "app/data/models/iso_moment.h"
#include "app/data/models/record_stream.h"
#include "app/data/storage_keys.h"
#include "app/utils/app_log.h"
#include "app/utils/now_source.h"
#include "app/utils/parallel_parts.h"
#include "app/utils/pool_job.h"
#include "app/utils/work_pool.h"
#include "platform/freed_memory.h"

#include <qcoro/qcorofuture.h>

#include <memory>

namespace {

const QString kDayFormat = QStringLiteral("yyyy-MM-dd");
// The day's sales are read in parts at once, of this many sales at least.
constexpr size_t kSalesPerPart = 250;
// How many saves are not over yet (UI thread).
int g_savesUnderWay = 0;

// The sales and their day in one transaction: a copy is never kept under another day.
QCoro::Task<> writeStored(LocalCacheStore& store, QByteArray stored, QString day)
{
    std::vector<std::pair<QString, QVariant>> contents;
    contents.emplace_back(QString::fromLatin1(StorageKeys::todaySalesCacheV2), QVariant(std::move(stored)));
    contents.emplace_back(QString::fromLatin1(StorageKeys::todaySalesCacheDateV2), QVariant(day));
    co_await store.writeAll(std::move(contents));
}

bool isBlank(const QString& text)
{
    return text.trimmed().isEmpty();
}

} // namespace

QString TodaySalesCacheStore::_todayKey()
{
    return currentLocalDateTime().toString(kDayFormat);
}

bool TodaySalesCacheStore::_isUsableSaleOf(const SaleHistoryModel& sale, const QDate& day)
{
    if (isBlank(sale.saleId) && isBlank(sale.reference) && isBlank(sale.referenceTicket))
        return false;
    const std::optional<QDate> saleDay = rec::isoDay(sale.date);
    return saleDay && *saleDay == day;
}

std::optional<QString> TodaySalesCacheStore::_ticketToFill(const SaleHistoryModel& sale)
{
    if (isBlank(sale.referenceTicket) && !isBlank(sale.reference))
        return sale.reference;
    return std::nullopt;
}

SaleHistoryModel TodaySalesCacheStore::_normalizeSale(SaleHistoryModel sale)
{
    if (std::optional<QString> ticket = _ticketToFill(sale))
        sale.referenceTicket = std::move(*ticket);
    return sale;
}

rec::Json TodaySalesCacheStore::storedForm(const SaleHistoryModel& sale)
{
    rec::Json map = sale.toMap();
    if (const std::optional<QString> ticket = _ticketToFill(sale))
        map["referenceTicket"] = rec::json(*ticket);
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
    return QString::fromUtf8(storedBytes(sales, day));
}

QByteArray TodaySalesCacheStore::storedBytes(const std::vector<SaleHistoryModel>& sales, const QString& day)
{
    return storedBytes(sales.size(), [&sales](size_t i) -> const SaleHistoryModel& { return sales[i]; }, day);
}

QByteArray TodaySalesCacheStore::storedBytes(size_t count, const SaleAt& at, const QString& day)
{
    // The array's text is its elements' texts joined by commas, as the JSON writer writes it.
    const QDate ofDay = QDate::fromString(day, kDayFormat);
    const size_t parts = partsForCount(count, kSalesPerPart);
    std::vector<QByteArray> texts(parts);
    runInParts(parts, [&](size_t part) {
        QByteArray& text = texts[part];
        const PartRange range = partRange(count, parts, part);
        for (size_t i = range.first; i < range.end; ++i) {
            const SaleHistoryModel& sale = at(i);
            if (!_isUsableSaleOf(sale, ofDay))
                continue;
            if (!text.isEmpty())
                text += ',';
            text += rec::dumpUtf8(storedForm(sale));
        }
    });
    qsizetype size = 2;
    for (const QByteArray& text : texts)
        size += text.size() + 1;
    QByteArray stored;
    stored.reserve(size);
    stored += '[';
    for (const QByteArray& text : texts) {
        if (text.isEmpty())
            continue;
        if (stored.size() > 1)
            stored += ',';
        stored += text;
    }
    stored += ']';
    return stored;
}

std::vector<SaleHistoryModel> TodaySalesCacheStore::salesOfStoredText(const QByteArray& stored, const QString& day)
{
    const QDate ofDay = QDate::fromString(day, kDayFormat);
    const auto read = [&ofDay](const rec::Json& element) -> std::optional<SaleHistoryModel> {
        if (!element.is_object())
            return std::nullopt;
        try {
            SaleHistoryModel sale = _normalizeSale(SaleHistoryModel::fromMap(element));
            if (_isUsableSaleOf(sale, ofDay))
                return sale;
        } catch (const std::exception& error) {
            qCWarning(appLog).noquote() << "A cached sale does not read:" << error.what();
        }
        return std::nullopt;
    };
    // A busy day holds thousands of sales: each is read from its own text, in parts at once,
    // without the tree of the whole day.
    if (const std::optional<std::vector<std::string_view>> elements =
            rec::arrayElements(std::string_view(stored.constData(), size_t(stored.size())))) {
        const auto readElement = [&elements, &read](size_t i) { return read(rec::elementTree((*elements)[i])); };
        if (std::optional<std::vector<SaleHistoryModel>> sales = readInParts<SaleHistoryModel>(elements->size(), kSalesPerPart, readElement))
            return std::move(*sales);
    }
    // A text the scanner leaves to the JSON parser.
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
    const rec::Json& elements = array;
    return readInParts<SaleHistoryModel>(elements.size(), kSalesPerPart, [&elements, &read](size_t i) { return read(elements[i]); })
        .value_or(sales);
}

QCoro::Task<> TodaySalesCacheStore::saveToday(std::vector<SaleHistoryModel> sales)
{
    const auto kept = std::make_shared<const std::vector<SaleHistoryModel>>(std::move(sales));
    co_await saveToday(kept->size(), [kept](size_t i) -> const SaleHistoryModel& { return (*kept)[i]; });
}

int TodaySalesCacheStore::savesUnderWay()
{
    return g_savesUnderWay;
}

QCoro::Task<> TodaySalesCacheStore::saveToday(size_t count, SaleAt at)
{
    // What making the text used and freed (a tree per sale, the parts of the text) goes back to
    // the system once the copy is written, or given up for a newer one.
    struct UnderWay {
        UnderWay() { ++g_savesUnderWay; }
        ~UnderWay()
        {
            --g_savesUnderWay;
            workPool().start([] { platform::returnFreedMemory(); });
        }
    } underWay;
    const CacheWriteTurn turn(StorageKeys::todaySalesCacheV2);
    const QString day = _todayKey();
    // The copy goes to the store of the list it was made from, even where another one has
    // replaced it by the time the text is ready (a store reopened elsewhere, tests).
    const std::shared_ptr<LocalCacheStore> store = LocalCacheStore::instance().shared_from_this();
    const QFuture<QByteArray> encoded = inBackground([count, at, day] { return storedBytes(count, at, day); });
    const QByteArray text = co_await encoded;
    // A newer list began its own save meanwhile, or another shop signed in: only the newest is
    // written, and only for its shop.
    if (!turn.isCurrent())
        co_return;
    co_await writeStored(*store, text, day);
}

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
