#include "app/presentation/screens/selling/today_sales_cache_store.h"

#include "app/data/local_cache_store.h"
#include "app/data/storage_keys.h"
#include "app/utils/app_log.h"
#include "app/utils/now_source.h"

namespace {

const QString kDayFormat = QStringLiteral("yyyy-MM-dd");

bool isBlank(const QString& text)
{
    return text.trimmed().isEmpty();
}

} // namespace

QString TodaySalesCacheStore::_todayKey()
{
    return currentLocalDateTime().toString(kDayFormat);
}

bool TodaySalesCacheStore::_isUsableTodaySale(const SaleHistoryModel& sale)
{
    if (isBlank(sale.saleId) && isBlank(sale.reference) && isBlank(sale.referenceTicket))
        return false;
    std::optional<QDateTime> date = rec::parseIsoDate(sale.date);
    if (!date || !date->isValid())
        return false;
    if (date->timeSpec() != Qt::LocalTime)
        date = date->toUTC();
    return date->toString(kDayFormat) == _todayKey();
}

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

QCoro::Task<> TodaySalesCacheStore::saveToday(std::vector<SaleHistoryModel> sales)
{
    rec::Json array = rec::Json::array();
    for (const SaleHistoryModel& sale : sales) {
        const SaleHistoryModel normalized = _normalizeSale(sale);
        if (_isUsableTodaySale(normalized))
            array.push_back(storedForm(normalized));
    }
    if (co_await LocalCacheStore::instance().write(QString::fromLatin1(StorageKeys::todaySalesCacheV2), rec::dump(array)))
        co_await LocalCacheStore::instance().write(QString::fromLatin1(StorageKeys::todaySalesCacheDateV2), _todayKey());
}

QCoro::Task<std::vector<SaleHistoryModel>> TodaySalesCacheStore::loadToday()
{
    std::vector<SaleHistoryModel> sales;
    const QVariant day = co_await LocalCacheStore::instance().read(QString::fromLatin1(StorageKeys::todaySalesCacheDateV2));
    if (day.typeId() != QMetaType::QString || day.toString() != _todayKey())
        co_return sales;
    const QVariant stored = co_await LocalCacheStore::instance().read(QString::fromLatin1(StorageKeys::todaySalesCacheV2));
    if (stored.typeId() != QMetaType::QString || stored.toString().isEmpty())
        co_return sales;
    rec::Json array;
    try {
        array = rec::parse(stored.toString());
    } catch (const std::exception& error) {
        qCWarning(appLog).noquote() << "The day's sales cache does not read:" << error.what();
        co_return sales;
    }
    if (!array.is_array())
        co_return sales;
    for (const rec::Json& element : array) {
        if (!element.is_object())
            continue;
        try {
            const SaleHistoryModel sale = _normalizeSale(SaleHistoryModel::fromMap(element));
            if (_isUsableTodaySale(sale))
                sales.push_back(sale);
        } catch (const std::exception& error) {
            qCWarning(appLog).noquote() << "A cached sale does not read:" << error.what();
        }
    }
    co_return sales;
}
