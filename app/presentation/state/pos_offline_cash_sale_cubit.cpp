#include "app/presentation/state/pos_offline_cash_sale_cubit.h"

#include "app/data/legacy_offline_sales.h"
#include "app/data/local_storage.h"
#include "app/data/offline_sale_owner.h"
#include "app/data/offline_sales_queue_repository.h"
#include "app/data/storage_keys.h"

#include <QDateTime>
#include <QDebug>
#include <QPointer>
#include <QSet>

#include <qcoro/qcorofuture.h>

#include <algorithm>
#include <exception>
#include <stdexcept>

namespace {

QString exceptionText(const std::exception_ptr& failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& error) {
        return QString::fromUtf8(error.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

// The duplicate key of a sale's transaction: "id:" + its SalesId, else "ref:" + its Reference
// (or Referenceticket when Reference is absent), else empty.
QString keyFromTx(const rec::Json& transaction)
{
    const QString salesId = rec::anyText(rec::at(transaction, "SalesId")).value_or(QString()).trimmed();
    if (!salesId.isEmpty())
        return QStringLiteral("id:") + salesId;
    const QString reference =
        rec::anyText(rec::fallback(transaction, {"Reference", "Referenceticket"})).value_or(QString()).trimmed();
    if (!reference.isEmpty())
        return QStringLiteral("ref:") + reference;
    return {};
}

QString keyFromPayload(const rec::Json& sale)
{
    const rec::Value transaction = rec::at(sale, "transaction");
    if (transaction.absent() || !transaction.json->is_object())
        return {};
    return keyFromTx(*transaction.json);
}

rec::Json queueIdOf(const rec::Json& entry)
{
    return rec::untyped(rec::at(entry, PosOfflineCashSaleCubit::queueIdKey));
}

rec::Json withQueueId(rec::Json sale, qint64 id)
{
    sale[PosOfflineCashSaleCubit::queueIdKey] = id;
    return sale;
}

PosOfflineCashSaleCubit::QueueEntries without(PosOfflineCashSaleCubit::QueueEntries entries, const rec::Json& queueId)
{
    std::erase_if(entries, [&](const rec::Json& entry) { return queueIdOf(entry) == queueId; });
    return entries;
}

} // namespace

PosOfflineCashSaleCubit::PosOfflineCashSaleCubit(OfflineSalesQueueRepository& repository, QObject* parent)
    : Cubit(QueueEntries(), parent)
    , m_repository(repository)
{
}

std::unique_ptr<PosOfflineCashSaleCubit> PosOfflineCashSaleCubit::createApplicationHolder()
{
    auto holder = std::make_unique<PosOfflineCashSaleCubit>(OfflineSalesQueueRepository::instance());
    holder->init(); // not awaited: a failed start is begun again by the holder's next call
    return holder;
}

qint64 PosOfflineCashSaleCubit::nextTemporaryId()
{
    const qint64 fromClock = -QDateTime::currentSecsSinceEpoch();
    m_lastTemporaryId = m_lastTemporaryId == 0 ? fromClock : std::min(fromClock, m_lastTemporaryId - 1);
    return m_lastTemporaryId;
}

QCoro::Task<> PosOfflineCashSaleCubit::init()
{
    const QFuture<void> started = m_start.run([this] { return _initInternal(); });
    co_await started;
}

QCoro::Task<> PosOfflineCashSaleCubit::_initInternal()
{
    // Nobody awaits the application holder's start: its root (and this holder with it) may go
    // while the store opens or answers.
    QPointer<PosOfflineCashSaleCubit> self(this);
    co_await m_repository.init();
    if (!self)
        co_return;
    QueueEntries entries = co_await _readPersistedList();
    if (!self)
        co_return;
    m_started = true;
    emitState(std::move(entries));
}

QCoro::Task<> PosOfflineCashSaleCubit::_ensureInitialized()
{
    if (!m_started)
        co_await init();
}

QCoro::Task<> PosOfflineCashSaleCubit::refreshFromStorage()
{
    // The root may go (and this holder with it) while the store answers.
    QPointer<PosOfflineCashSaleCubit> self(this);
    co_await _ensureInitialized();
    if (!self)
        co_return;
    QueueEntries entries = co_await _readPersistedList();
    if (self)
        emitState(std::move(entries));
}

QCoro::Task<PosOfflineCashSaleCubit::QueueEntries> PosOfflineCashSaleCubit::_readPersistedList()
{
    QPointer<PosOfflineCashSaleCubit> self(this);
    const QueueEntries stored = co_await m_repository.getAll();
    if (!self)
        co_return stored; // the holder is gone: its callers drop the list
    co_return co_await _hydrateFromLegacyIfNeeded(stored);
}

QCoro::Task<PosOfflineCashSaleCubit::QueueEntries>
PosOfflineCashSaleCubit::_hydrateFromLegacyIfNeeded(const QueueEntries& stored)
{
    QPointer<PosOfflineCashSaleCubit> self(this);
    const LocalStorage legacy(StorageKeys::offLineCashSales);
    const QVariant value = co_await legacy.getData();
    if (!self)
        co_return stored; // the holder is gone: nothing is moved now, the next start moves it
    const QueueEntries legacySales = readLegacyOfflineSales(value).value_or(QueueEntries());
    if (legacySales.empty())
        co_return stored;

    // Sales whose key the queue holds already are only remembered as moved; the others are
    // queued. The store moves each sale once ever, so a preference that cannot be removed never
    // brings a sale back after its upload.
    QSet<QString> seenKeys;
    for (const rec::Json& entry : stored) {
        const QString key = keyFromPayload(entry);
        if (!key.isEmpty())
            seenKeys.insert(key);
    }
    std::vector<OfflineSalesQueueRepository::LegacySale> moves;
    for (rec::Json sale : legacySales) {
        sale.erase(queueIdKey);
        const QString key = keyFromPayload(sale);
        const bool queue = key.isEmpty() || !seenKeys.contains(key);
        if (!key.isEmpty())
            seenKeys.insert(key);
        moves.push_back({std::move(sale), queue});
    }

    std::exception_ptr failure;
    std::vector<std::optional<qint64>> rowIds;
    try {
        rowIds = co_await m_repository.moveLegacySales(moves);
    } catch (...) {
        failure = std::current_exception();
    }
    QueueEntries merged = stored;
    if (failure) {
        // Nothing was moved: the sales stay in the preference and are listed without a row id
        // until a later refresh moves them.
        qWarning().noquote() << "offline hydrate add failed: " + exceptionText(failure);
        for (const OfflineSalesQueueRepository::LegacySale& move : moves)
            if (move.queue)
                merged.push_back(move.sale);
        co_return merged;
    }
    for (size_t i = 0; i < moves.size(); ++i)
        if (rowIds[i])
            merged.push_back(withQueueId(moves[i].sale, *rowIds[i]));
    co_await legacy.removeData(); // a failure is logged; the moved sales are not queued again
    co_return merged;
}

QCoro::Task<> PosOfflineCashSaleCubit::addToList(rec::Json payload, bool waitForPersist)
{
    if (!payload.is_object())
        throw std::invalid_argument("a queued sale must be a JSON object");
    // The sale belongs to the shop and seller signed in now, whatever happens while it is stored.
    rec::Json sale = OfflineSaleOwner::stamped(std::move(payload));
    sale.erase(queueIdKey);
    const qint64 temporaryId = nextTemporaryId();
    QueueEntries shown = state();
    shown.push_back(withQueueId(sale, temporaryId));
    emitState(std::move(shown));

    if (!waitForPersist) {
        persistWithoutWaiting(sale, temporaryId);
        co_return;
    }
    QPointer<PosOfflineCashSaleCubit> self(this);
    std::exception_ptr failure;
    try {
        co_await _persistToSqlite(sale, temporaryId);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        if (self)
            emitState(without(state(), rec::Json(temporaryId)));
        std::rethrow_exception(failure);
    }
}

QCoro::Task<> PosOfflineCashSaleCubit::persistWithoutWaiting(rec::Json sale, qint64 temporaryId)
{
    try {
        co_await _persistToSqlite(sale, temporaryId);
    } catch (const std::exception& error) {
        // The sale stays listed under its temporary id until the next refresh; the caller checks
        // the queue itself, but the loss must not go unnoticed in the log.
        qWarning().noquote() << QStringLiteral("Offline sale queue: a sale listed under %1 could not be stored: ")
                                        .arg(temporaryId)
                                    + QString::fromUtf8(error.what());
    }
}

QCoro::Task<> PosOfflineCashSaleCubit::_persistToSqlite(const rec::Json& sale, qint64 temporaryId)
{
    // Only the list shown needs this holder: it may go while the store works.
    QPointer<PosOfflineCashSaleCubit> self(this);
    co_await _ensureInitialized();
    if (!self)
        throw std::runtime_error("the offline sale queue was closed before the sale was stored");
    const qint64 rowId = co_await m_repository.add(sale);
    if (!self)
        co_return;
    QueueEntries next = state();
    const rec::Json temporary(temporaryId);
    const auto last = std::find_if(next.rbegin(), next.rend(),
                                   [&](const rec::Json& entry) { return queueIdOf(entry) == temporary; });
    if (last != next.rend())
        *last = withQueueId(*last, rowId);
    else
        next.push_back(withQueueId(sale, rowId));
    emitState(std::move(next));
}

QCoro::Task<> PosOfflineCashSaleCubit::removeByQueueId(rec::Json queueId)
{
    QPointer<PosOfflineCashSaleCubit> self(this);
    co_await _ensureInitialized();
    if (!self)
        co_return;
    if (queueId.is_number_integer()) {
        try {
            co_await m_repository.removeById(queueId.get<qint64>());
        } catch (const std::exception&) {
            // The row stays and comes back at the next refresh; the upload retries it then.
        }
    }
    if (self)
        emitState(without(state(), queueId));
}
