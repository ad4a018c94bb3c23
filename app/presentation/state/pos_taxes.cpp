#include "app/presentation/state/pos_taxes.h"

#include "app/data/cache_write_turn.h"
#include "app/data/local_cache_store.h"
#include "app/data/requests/api_requests.h"
#include "app/data/writes/backend_clock.h"
#include "app/utils/app_log.h"
#include "app/utils/unawaited.h"

#include <QPromise>

#include <qcoro/qcorofuture.h>

#include <exception>

namespace {

QCoro::Task<> keep(std::vector<TaxModel> applied)
{
    const CacheWriteTurn turn(PosTaxes::cacheKey);
    const QString text = PosTaxes::keptText(applied);
    if (!turn.isCurrent())
        co_return;
    const bool written = co_await LocalCacheStore::instance().write(QString::fromLatin1(PosTaxes::cacheKey), text);
    if (!written)
        qCWarning(appLog).noquote() << "[POS] the taxes could not be kept on this computer";
}

} // namespace

std::chrono::milliseconds PosTaxes::freshFor = BackendClock::kFresh;

PosTaxes& PosTaxes::instance()
{
    static PosTaxes taxes;
    return taxes;
}

QString PosTaxes::keptText(const std::vector<TaxModel>& applied)
{
    rec::Json list = rec::Json::array();
    for (const TaxModel& tax : applied)
        list.push_back(tax.toMap());
    return rec::dump(list);
}

std::vector<TaxModel> PosTaxes::fromKeptText(const QString& text)
{
    const rec::Json list = rec::parse(text);
    if (!list.is_array())
        throw rec::FormatError("the kept taxes are not a list");
    std::vector<TaxModel> taxes;
    for (const rec::Json& tax : list) {
        if (!tax.is_object())
            throw rec::FormatError("a kept tax is not an object");
        taxes.push_back(TaxModel::fromMap(tax));
    }
    return taxes;
}

QCoro::Task<> PosTaxes::showKept()
{
    const quint64 session = m_session;
    const QVariant stored = co_await LocalCacheStore::instance().read(QString::fromLatin1(cacheKey));
    if (!stored.isValid() || m_applied || session != m_session)
        co_return;
    try {
        if (stored.metaType().id() != QMetaType::QString)
            throw rec::FormatError("the kept taxes are not a text");
        // Only applied taxes are kept; a list written otherwise is read the same way.
        m_applied = TaxModel::appliedTaxes(fromKeptText(stored.toString()));
    } catch (const std::exception& error) {
        // Unreadable, the copy is no list: the sale waits for a read.
        qCWarning(appLog).noquote() << "[POS] the kept taxes cannot be read:" << error.what();
        co_return;
    }
    emit changed();
}

QCoro::Task<bool> PosTaxes::read()
{
    // Held here: a read that fails at once has ended, and let go of m_reading, before it returns.
    std::shared_ptr<QPromise<bool>> reading = m_reading;
    if (!reading) {
        reading = std::make_shared<QPromise<bool>>();
        reading->start();
        m_reading = reading;
        emit changed();
        unawaited(readFromBackend(reading));
    }
    QFuture<bool> answer = reading->future();
    const bool read = co_await answer;
    co_return read;
}

QCoro::Task<bool> PosTaxes::readUnlessFresh()
{
    if (!isReading() && m_answered.isValid() && m_answered.elapsed() < freshFor.count())
        co_return true;
    const bool read = co_await this->read();
    co_return read;
}

QCoro::Task<> PosTaxes::readFromBackend(std::shared_ptr<QPromise<bool>> answer)
{
    const quint64 session = m_session;
    std::optional<std::vector<TaxModel>> result;
    try {
        result = co_await ApiRequests::getTaxes();
    } catch (const std::exception& error) {
        qCWarning(appLog).noquote() << "[POS] the taxes could not be read:" << error.what();
    }
    // A read sent before the session ended tells the next one nothing.
    const bool current = session == m_session;
    if (current) {
        m_reading.reset();
        m_lastReadFailed = !result;
        if (result) {
            m_readThisSession = true;
            const std::optional<std::vector<TaxModel>> was = m_applied;
            take(*result);
            if (m_applied != was)
                unawaited(keep(*m_applied));
        } else {
            qCWarning(appLog).noquote() << "[POS] the taxes were not read: the list known stays";
            emit changed();
        }
    }
    answer->addResult(current && result.has_value());
    answer->finish();
}

void PosTaxes::take(const std::vector<TaxModel>& merchantTaxes)
{
    m_applied = TaxModel::appliedTaxes(merchantTaxes);
    m_answered.start();
    emit changed();
}

void PosTaxes::clear()
{
    ++m_session;
    // Whoever waits on a read of the ended session hears "not read" when it ends (within its
    // time limit); a read asked for from now on is one of its own.
    m_reading.reset();
    m_applied.reset();
    m_lastReadFailed = false;
    m_readThisSession = false;
    m_answered.invalidate();
    emit changed();
}
