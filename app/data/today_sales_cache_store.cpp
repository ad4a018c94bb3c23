#include "app/data/today_sales_cache_store.h"

#include "app/data/cache_write_turn.h"
#include "app/data/local_cache_store.h"
#include "app/data/models/iso_moment.h"
#include "app/data/models/json_scanner.h"
#include "app/data/models/record_stream.h"
#include "app/data/sale_identities.h"
#include "app/data/storage_keys.h"
#include "app/utils/app_log.h"
#include "app/utils/now_source.h"
#include "app/utils/parallel_parts.h"
#include "app/utils/pool_job.h"
#include "app/utils/work_pool.h"
#include "platform/freed_memory.h"

#include <qcoro/qcorofuture.h>

#include <atomic>
#include <cstdint>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>

namespace {

const QString kDayFormat = QStringLiteral("yyyy-MM-dd");
// The day's sales are read in parts at once, of this many sales at least.
constexpr size_t kSalesPerPart = 250;
// How many saves are not over yet (UI thread).
int g_savesUnderWay = 0;

bool isBlank(const QString& text)
{
    return text.trimmed().isEmpty();
}

// Appends where the non-null values of the members "otp" and "Otp" of the value that comes next
// are (at any depth) to `codes`, as offsets from `base`; false when the text does not read.
bool collectOneTimeCodes(rec::JsonScanner& scan, const char* base, std::vector<std::pair<qsizetype, qsizetype>>& codes, int depth)
{
    if (depth > rec::maxNestingDepth)
        return false;
    const char next = scan.peek();
    if (next == '{') {
        if (!scan.enterObject())
            return false;
        std::string key;
        while (scan.nextKey(key)) {
            if ((key == "otp" || key == "Otp") && scan.peek() != 'n') {
                const char* value = scan.position();
                if (!scan.skipValue())
                    return false;
                codes.emplace_back(value - base, scan.position() - value);
            } else if (!collectOneTimeCodes(scan, base, codes, depth + 1)) {
                return false;
            }
        }
        return !scan.failed();
    }
    if (next == '[') {
        if (!scan.enterArray())
            return false;
        while (scan.nextElement())
            if (!collectOneTimeCodes(scan, base, codes, depth + 1))
                return false;
        return !scan.failed();
    }
    return scan.skipValue();
}

// How the sales of a list are written as the day's copy: each usable sale of the day as its text
// with the values of its one-time codes written null (or, kept as a record, as its stored form),
// the texts joined by commas into a JSON array; and, for each, its identities and place.
struct CopyPlan {
    struct Sale {
        size_t source = 0;                                  // its place in the list
        qint64 textBytes = -1;                              // of its text; -1: `stored` is written
        std::vector<std::pair<qsizetype, qsizetype>> codes; // in its text: written as null
        QByteArray stored;
        std::uint32_t keysAt = 0; // its identities as JSON texts, joined by commas, in `identities`
        std::uint32_t keysLength = 0;
        qint64 bytes = 0;
    };
    std::vector<Sale> sales;
    std::string identities; // of every sale, one after the other (a day's are megabytes: no block each)
    qint64 bytes = 2;       // the brackets

    // None when a sale could not be read (nothing is written then).
    static std::optional<CopyPlan> of(size_t count, const TodaySalesCacheStore::KeptSaleAt& at, const QDate& day)
    {
        // Planned at once in parts, each with its sales' identities in one text.
        struct Part {
            std::vector<Sale> sales;
            std::string identities;
        };
        const size_t parts = partsForCount(count, kSalesPerPart);
        std::vector<Part> planned(parts);
        std::atomic<bool> failed{false};
        runInParts(parts, [&](size_t part) {
            const PartRange range = partRange(count, parts, part);
            try {
                for (size_t i = range.first; i < range.end && !failed; ++i) {
                    if (std::optional<Sale> sale = saleOf(i, at(i), day, planned[part].identities))
                        planned[part].sales.push_back(std::move(*sale));
                }
            } catch (...) {
                failed = true;
            }
        });
        if (failed)
            return std::nullopt;
        CopyPlan plan;
        size_t usable = 0;
        size_t identities = 0;
        for (const Part& part : planned) {
            usable += part.sales.size();
            identities += part.identities.size();
        }
        if (identities > std::numeric_limits<std::uint32_t>::max())
            return std::nullopt;
        plan.sales.reserve(usable);
        plan.identities.reserve(identities);
        for (Part& part : planned) {
            const std::uint32_t base = std::uint32_t(plan.identities.size());
            plan.identities += part.identities;
            for (Sale& sale : part.sales) {
                sale.keysAt += base;
                plan.bytes += sale.bytes;
                plan.sales.push_back(std::move(sale));
            }
            part = Part();
        }
        if (plan.sales.size() > 1)
            plan.bytes += qint64(plan.sales.size() - 1); // the commas
        return plan;
    }

    // Sale `i` of the list as it is written, its identities appended to `identities`; none when
    // it is no usable sale of the day.
    static std::optional<Sale> saleOf(size_t i, const TodaySalesCacheStore::KeptSale& kept, const QDate& day, std::string& identities)
    {
        const SaleHistoryModel normalised = TodaySalesCacheStore::_normalizeSale(kept.sale);
        if (!TodaySalesCacheStore::_isUsableSaleOf(normalised, day))
            return std::nullopt;
        Sale sale;
        sale.source = i;
        std::optional<std::vector<std::pair<qsizetype, qsizetype>>> codes;
        if (kept.text && !kept.text->isEmpty()
            && (codes = TodaySalesCacheStore::oneTimeCodesIn(std::string_view(kept.text->constData(), size_t(kept.text->size()))))) {
            sale.textBytes = kept.text->size();
            sale.codes = std::move(*codes);
            sale.bytes = sale.textBytes;
            for (const auto& [offset, length] : sale.codes)
                sale.bytes += qint64(kNull.size()) - length;
        } else {
            sale.stored = rec::dumpUtf8(TodaySalesCacheStore::storedForm(kept.sale));
            sale.bytes = sale.stored.size();
        }
        const size_t from = identities.size();
        for (const QString& identity : identitiesFromSale(normalised)) {
            if (identities.size() > from)
                identities += ',';
            const QByteArray written = rec::dumpUtf8(rec::Json(rec::toStd(identity)));
            identities.append(written.constData(), size_t(written.size()));
        }
        if (identities.size() > std::numeric_limits<std::uint32_t>::max())
            throw std::length_error("the identities of a day's copy");
        sale.keysAt = std::uint32_t(from);
        sale.keysLength = std::uint32_t(identities.size() - from);
        return sale;
    }

    // Hands the copy's text to `out`, piece by piece, the sales' texts read again with `textAt`.
    // Throws when a text is not the one planned (nothing is then written).
    void write(const TodaySalesCacheStore::KeptTextAt& textAt, const std::function<void(std::string_view)>& out) const
    {
        out("[");
        for (size_t i = 0; i < sales.size(); ++i) {
            if (i > 0)
                out(",");
            const Sale& sale = sales[i];
            if (sale.textBytes < 0) {
                out(std::string_view(sale.stored.constData(), size_t(sale.stored.size())));
                continue;
            }
            const std::optional<QByteArray> read = textAt ? textAt(sale.source) : std::nullopt;
            if (!read || read->size() != sale.textBytes)
                throw std::runtime_error("a sale's text changed while the day's copy was written");
            const std::string_view text(read->constData(), size_t(read->size()));
            qsizetype from = 0;
            for (const auto& [offset, length] : sale.codes) {
                out(text.substr(size_t(from), size_t(offset - from)));
                out(kNull);
                from = offset + length;
            }
            out(text.substr(size_t(from)));
        }
        out("]");
    }

    // Each sale's place in the copy and its identities: [[offset, length, "id:...", ...], ...].
    QByteArray keys() const
    {
        QByteArray text = "[";
        qint64 offset = 1;
        for (size_t i = 0; i < sales.size(); ++i) {
            if (i > 0) {
                text += ',';
                ++offset;
            }
            text += '[' + QByteArray::number(offset) + ',' + QByteArray::number(sales[i].bytes);
            if (sales[i].keysLength > 0) {
                text += ',';
                text.append(identities.data() + sales[i].keysAt, qsizetype(sales[i].keysLength));
            }
            text += ']';
            offset += sales[i].bytes;
        }
        text += ']';
        return text;
    }

    static constexpr std::string_view kNull = "null";
};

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
    return storedBytes(sales.size(), [&sales](size_t i) { return sales[i]; }, day);
}

QByteArray TodaySalesCacheStore::storedBytes(size_t count, const SaleAt& at, const QString& day)
{
    return storedBytes(count, [&at](size_t i) { return KeptSale{at(i), std::nullopt}; }, {}, day);
}

QByteArray TodaySalesCacheStore::storedBytes(size_t count, const KeptSaleAt& at, const KeptTextAt& textAt, const QString& day)
{
    const std::optional<CopyPlan> plan = CopyPlan::of(count, at, QDate::fromString(day, kDayFormat));
    QByteArray stored;
    if (!plan)
        return QByteArrayLiteral("[]");
    stored.reserve(plan->bytes);
    plan->write(textAt, [&stored](std::string_view piece) { stored.append(piece.data(), qsizetype(piece.size())); });
    return stored;
}

std::optional<std::vector<std::pair<qsizetype, qsizetype>>> TodaySalesCacheStore::oneTimeCodesIn(std::string_view text)
{
    std::vector<std::pair<qsizetype, qsizetype>> codes;
    rec::JsonScanner scan(text);
    if (!collectOneTimeCodes(scan, text.data(), codes, 0) || !scan.atEnd())
        return std::nullopt;
    return codes;
}

SaleHistoryModel TodaySalesCacheStore::saleOfStoredText(std::string_view text)
{
    try {
        const rec::Json element = rec::elementTree(text);
        if (element.is_object())
            return _normalizeSale(SaleHistoryModel::fromMap(element));
    } catch (const std::exception& error) {
        qCWarning(appLog).noquote() << "A cached sale does not read:" << error.what();
    }
    return SaleHistoryModel();
}

SaleTexts TodaySalesCacheStore::textsOfStoredText(const QByteArray& stored)
{
    // A busy day holds thousands of sales: the text is checked in one pass, without the tree of
    // the whole day, and each sale is read from its own text.
    if (const std::optional<std::vector<std::string_view>> elements =
            rec::arrayElements(std::string_view(stored.constData(), size_t(stored.size()))))
        return SaleTexts(stored, *elements);
    // A text the scanner leaves to the JSON parser.
    try {
        const rec::Json array = rec::parse(stored);
        if (array.is_array())
            return SaleTexts::ofElements(array);
    } catch (const std::exception& error) {
        qCWarning(appLog).noquote() << "The day's sales cache does not read:" << error.what();
    }
    return SaleTexts();
}

std::vector<SaleHistoryModel> TodaySalesCacheStore::salesOfStoredText(const QByteArray& stored, const QString& day)
{
    const QDate ofDay = QDate::fromString(day, kDayFormat);
    const SaleTexts texts = textsOfStoredText(stored);
    return readInParts<SaleHistoryModel>(texts.size(), kSalesPerPart, [&texts, &ofDay](size_t i) -> std::optional<SaleHistoryModel> {
               SaleHistoryModel sale = saleOfStoredText(texts.at(i));
               if (!_isUsableSaleOf(sale, ofDay))
                   return std::nullopt;
               return sale;
           })
        .value_or(std::vector<SaleHistoryModel>());
}

QCoro::Task<> TodaySalesCacheStore::saveToday(std::vector<SaleHistoryModel> sales)
{
    const auto kept = std::make_shared<const std::vector<SaleHistoryModel>>(std::move(sales));
    // A named function: g++ 12 destroys a temporary of a co_await's expression twice.
    const SaleAt at = [kept](size_t i) { return (*kept)[i]; };
    co_await saveToday(kept->size(), at);
}

int TodaySalesCacheStore::savesUnderWay()
{
    return g_savesUnderWay;
}

QCoro::Task<> TodaySalesCacheStore::saveToday(size_t count, SaleAt at)
{
    // A named function: g++ 12 destroys a temporary of a co_await's expression twice.
    const KeptSaleAt kept = [at](size_t i) { return KeptSale{at(i), std::nullopt}; };
    co_await saveToday(count, kept, KeptTextAt());
}

QCoro::Task<> TodaySalesCacheStore::saveToday(size_t count, KeptSaleAt at, KeptTextAt textAt)
{
    // What making the copy used and freed (a record per sale, the stored forms) goes back to the
    // system once the copy is written, or given up for a newer one.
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
    const QDate ofDay = QDate::fromString(day, kDayFormat);
    // What planning freed (each sale read whole) goes back before the copy is written.
    const QFuture<std::shared_ptr<std::optional<CopyPlan>>> planned =
        inBackgroundHeld([count, at, ofDay] { return CopyPlan::of(count, at, ofDay); });
    const std::shared_ptr<const std::optional<CopyPlan>> plan = co_await planned;
    // A newer list began its own save meanwhile, or another shop signed in: only the newest is
    // written, and only for its shop.
    if (!turn.isCurrent() || !*plan)
        co_return;
    std::vector<std::pair<QString, QVariant>> beside;
    beside.emplace_back(QString::fromLatin1(StorageKeys::todaySalesCacheDateV2), QVariant(day));
    beside.emplace_back(QString::fromLatin1(StorageKeys::todaySalesCacheKeysV2), QVariant((*plan)->keys()));
    // The pieces are handed to the file on the store's thread, each sale's text read again there:
    // the plan and the list (held by `textAt`) stay until then.
    const LocalCacheStore::Pieces pieces = [plan, textAt](const std::function<void(std::string_view)>& out) {
        (*plan)->write(textAt, out);
    };
    co_await store->writeInPieces(QString::fromLatin1(StorageKeys::todaySalesCacheV2), (*plan)->bytes, pieces, std::move(beside));
}

QCoro::Task<std::optional<TodaySalesCacheStore::CachedKeys>> TodaySalesCacheStore::loadTodayKeys()
{
    using Keys = std::optional<CachedKeys>;
    LocalCacheStore& store = LocalCacheStore::instance();
    const QVariant storedDay = co_await store.read(QString::fromLatin1(StorageKeys::todaySalesCacheDateV2));
    if (storedDay.typeId() != QMetaType::QString || storedDay.toString() != _todayKey())
        co_return Keys();
    const QVariant stored = co_await store.readBytes(QString::fromLatin1(StorageKeys::todaySalesCacheKeysV2));
    const qint64 copyBytes = co_await store.sizeOf(QString::fromLatin1(StorageKeys::todaySalesCacheV2));
    if (stored.typeId() != QMetaType::QByteArray || copyBytes < 0)
        co_return Keys();
    const QByteArray text = stored.toByteArray();
    const QFuture<std::shared_ptr<Keys>> read = inBackgroundShared([text, copyBytes]() -> Keys {
        // Keys that do not describe the copy as it is (a copy written by another version), or
        // that the one-pass reader does not take, are none: the copy is then read whole. Read
        // without a tree of the whole text: a day's keys are a few megabytes.
        CachedKeys keys;
        rec::JsonScanner scan(std::string_view(text.constData(), size_t(text.size())));
        qint64 end = 1;
        rec::Json number;
        std::string identity;
        if (!scan.enterArray())
            return std::nullopt;
        while (scan.nextElement()) {
            CachedKeys::Key key;
            if (!scan.enterArray() || !scan.nextElement() || !scan.readValue(number) || !number.is_number_integer())
                return std::nullopt;
            key.offset = number.get<qint64>();
            if (!scan.nextElement() || !scan.readValue(number) || !number.is_number_integer())
                return std::nullopt;
            key.length = number.get<qint64>();
            if (key.offset < end || key.length <= 0 || key.offset + key.length > copyBytes - 1)
                return std::nullopt;
            end = key.offset + key.length;
            key.firstIdentity = std::uint32_t(keys.identities.size());
            while (scan.nextElement()) {
                if (scan.peek() != '"' || !scan.readString(identity))
                    return std::nullopt;
                keys.identities.push_back(qHash(rec::fromStd(identity)));
                ++key.identityCount;
            }
            if (scan.failed())
                return std::nullopt;
            keys.keys.push_back(key);
        }
        if (scan.failed() || !scan.atEnd())
            return std::nullopt;
        if (keys.keys.empty() ? copyBytes != 2 : end != copyBytes - 1)
            return std::nullopt;
        return keys;
    });
    co_return std::move(*co_await read);
}

QCoro::Task<std::optional<SaleHistoryModel>> TodaySalesCacheStore::loadTodaySale(qint64 offset, qint64 length)
{
    const QVariant read = co_await LocalCacheStore::instance().readRange(QString::fromLatin1(StorageKeys::todaySalesCacheV2), offset, length);
    if (read.typeId() != QMetaType::QByteArray || read.toByteArray().size() != length)
        co_return std::nullopt;
    const QByteArray text = read.toByteArray();
    SaleHistoryModel sale = saleOfStoredText(std::string_view(text.constData(), size_t(text.size())));
    if (!_isUsableSaleOf(sale, currentLocalDateTime().date()))
        co_return std::nullopt;
    co_return sale;
}

QCoro::Task<SaleTexts> TodaySalesCacheStore::loadTodayTexts()
{
    const QString day = _todayKey();
    const QVariant storedDay = co_await LocalCacheStore::instance().read(QString::fromLatin1(StorageKeys::todaySalesCacheDateV2));
    if (storedDay.typeId() != QMetaType::QString || storedDay.toString() != day)
        co_return SaleTexts();
    QVariant stored = co_await LocalCacheStore::instance().readBytes(QString::fromLatin1(StorageKeys::todaySalesCacheV2));
    if (stored.typeId() != QMetaType::QByteArray || stored.toByteArray().isEmpty())
        co_return SaleTexts();
    const QByteArray text = stored.toByteArray();
    stored.clear(); // the texts hold the one copy of it
    const QFuture<std::shared_ptr<SaleTexts>> checked = inBackgroundShared([text] { return textsOfStoredText(text); });
    co_return std::move(*co_await checked);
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
