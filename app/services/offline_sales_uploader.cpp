#include "app/services/offline_sales_uploader.h"

#include "app/data/legacy_offline_sales.h"
#include "app/data/local_storage.h"
#include "app/data/offline_sale_owner.h"
#include "app/data/offline_sale_queue.h"
#include "app/data/offline_sale_send_log.h"
#include "app/data/offline_sale_upload_guard.h"
#include "app/data/requests/sale_requests.h"
#include "app/data/requests/backend_answers.h"
#include "app/data/signed_in_session.h"
#include "app/data/storage_keys.h"
#include "app/data/requests/sale_request_normalizers.h"
#include "app/data/today_sales_cache.h"
#include "app/data/writes/offline_sale_write.h"
#include "app/data/writes/unsettled_write_checker.h"
#include "app/data/writes/write_kinds.h"
#include "app/data/writes/write_notices.h"
#include "app/data/writes/write_pipeline.h"
#include "app/utils/app_log.h"
#include "app/utils/clock.h"
#include "app/utils/online_status.h"
#include "app/utils/time_limit.h"
#include "app/utils/unawaited.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QMetaMethod>
#include <QPointer>
#include <QScopedValueRollback>

#include <algorithm>
#include <array>
#include <cmath>

namespace {

using rec::Json;
using namespace std::chrono_literals;

bool isMap(const Json& row, const char* key)
{
    return row.is_object() && row.contains(key) && row[key].is_object();
}

// The date of a queued sale: "createdAt", else the request's "Date", else its "Transactiondate".
std::optional<QString> saleDateOf(const Json& row, const Json& transaction)
{
    if (auto created = rec::anyText(rec::at(row, "createdAt")))
        return created;
    return rec::anyText(rec::fallback(transaction, {"Date", "Transactiondate"}));
}

// What tells a queued sale as it was sent: its transaction and payment.
QString fingerprintOf(const Json& row)
{
    const rec::Value transaction = rec::at(row, "transaction");
    const rec::Value payment = rec::at(row, "payment");
    const Json sale = Json{{"transaction", transaction.absent() ? Json() : *transaction.json},
                           {"payment", payment.absent() ? Json() : *payment.json}};
    return QString::fromLatin1(QCryptographicHash::hash(rec::dumpUtf8(sale), QCryptographicHash::Sha256).toHex());
}

// The backend's words, or a plain refusal when it gave none.
QString refusalText(const QString& reason)
{
    return refusedWriteMessage(QString::fromLatin1(OfflineSaleWrite::kind), reason);
}

} // namespace

QString OfflineSalesUploader::saleKeyOf(const QString& localSaleId, const QString& localReference)
{
    if (!localSaleId.isEmpty())
        return localSaleId;
    return localReference.isEmpty() ? QString() : QStringLiteral("ref:") + localReference;
}

OfflineSalesUploader::OfflineSalesUploader(Parts parts, QObject* parent) : QObject(parent), m_parts(parts)
{
    m_parts.connectivity->onChange(this, [this] {
        if (m_parts.connectivity->isOnline())
            unawaited(uploadQueuedSales());
    });
    // The backend answers again after an outage: the sales known not sent go at once.
    connect(&BackendAnswers::instance(), &BackendAnswers::reachableAgain, this, [this] {
        if (m_uploading)
            m_retry = true;
        else
            unawaited(uploadQueuedSales());
    });
    // A session that begins may be the one of a shop whose sales wait.
    connect(&SignedInSession::instance(), &SignedInSession::scopeChanged, this, [this] {
        if (m_uploading)
            m_retry = true;
        else
            unawaited(uploadQueuedSales());
    });
    // A held sale settled by the record's look-ups (found: it leaves the queue; not found once
    // the settle time has passed: it is sent again) is taken up at once.
    try {
        connect(&record(), &UnsettledWrites::settled, this,
                [this](const UnsettledWrite& write, WriteOutcome outcome, const Json& found) {
            if (m_ownSettle || write.kind != QLatin1String(OfflineSaleWrite::kind)
                || m_sendingTargets.contains(write.target))
                return;
            // What the look-up found is what the run acts on, without asking the backend again.
            const QString saleKey = write.target.mid(unsettledTarget({}).size());
            if (outcome == WriteOutcome::done)
                m_foundByLookUp.insert(saleKey, saleOfLookUp(found));
            else
                m_knownNotDone.insert(saleKey);
            if (m_uploading)
                m_retry = true;
            else
                unawaited(uploadQueuedSales());
        });
    } catch (const std::exception& error) {
        qCWarning(appLog).noquote() << "[SYNC] the record of unsettled writes cannot be read: " + QString::fromUtf8(error.what());
    }
}

UnsettledWrites& OfflineSalesUploader::record() const
{
    return m_parts.record ? *m_parts.record : UnsettledWrites::instance();
}

UnsettledWriteChecker* OfflineSalesUploader::checker() const
{
    if (m_parts.checker)
        return m_parts.checker;
    return m_parts.record ? nullptr : &UnsettledWriteChecker::instance();
}

QString OfflineSalesUploader::sendLogKeyOf(const Json& row)
{
    if (!isMap(row, "transaction"))
        return {};
    const Json& transaction = row["transaction"];
    return saleKeyOf(rec::anyTextOr(rec::at(transaction, "SalesId")).trimmed(), TodaySalesCache::localReferenceOf(transaction));
}

QString OfflineSalesUploader::unsettledTarget(const QString& saleKey)
{
    return OfflineSaleWrite::target(saleKey);
}

QString OfflineSalesUploader::writeKeyOf(const Row& row, const QString& saleKey)
{
    if (!saleKey.isEmpty())
        return saleKey;
    // Neither id nor reference: the row is its own identity (a copy of it is the same sale).
    Json sale = row.payload;
    if (sale.is_object())
        sale.erase(OfflineSaleQueue::queueIdKey);
    return QStringLiteral("row:")
        + QString::fromLatin1(QCryptographicHash::hash(rec::dumpUtf8(sale), QCryptographicHash::Sha256).toHex().left(32));
}

WritePipeline& OfflineSalesUploader::pipeline() const
{
    if (m_parts.pipeline)
        return *m_parts.pipeline;
    if (!m_parts.record)
        return WritePipeline::instance();
    // A record of its own: a pipeline over it, with the queued sale's look-up, made once and gone
    // with the record (so that it outlives any send on its way).
    const QString name = QStringLiteral("offlineSalesPipeline");
    if (auto* found = m_parts.record->findChild<WritePipeline*>(name, Qt::FindDirectChildrenOnly))
        return *found;
    auto* lookUps = new UnsettledWriteChecker(*m_parts.record, *m_parts.clock, m_parts.record);
    if (const WriteKind* kind = WriteKinds::find(QString::fromLatin1(OfflineSaleWrite::kind)))
        lookUps->setLookUp(kind->name, kind->lookUp);
    auto* made = new WritePipeline(*m_parts.record, *lookUps, *m_parts.clock, m_parts.record);
    made->setObjectName(name);
    return *made;
}

std::optional<UnsettledWrite> OfflineSalesUploader::heldWrite(const QString& saleKey) const
{
    if (saleKey.isEmpty())
        return std::nullopt;
    std::optional<UnsettledWrite> write = record().on(unsettledTarget(saleKey));
    if (write && write->inFlight)
        return std::nullopt;
    return write;
}

bool OfflineSalesUploader::isSettling(const QString& saleKey) const
{
    try {
        return heldWrite(saleKey).has_value();
    } catch (const std::exception&) {
        return false;
    }
}

void OfflineSalesUploader::settleOwn(qint64 id, WriteOutcome outcome)
{
    const QScopedValueRollback own(m_ownSettle, true);
    record().settle(id, outcome);
}

void OfflineSalesUploader::settleHeld(const QString& saleKey, WriteOutcome outcome)
{
    if (saleKey.isEmpty())
        return;
    if (const std::optional<UnsettledWrite> write = record().on(unsettledTarget(saleKey)))
        settleOwn(write->id, outcome);
}

bool OfflineSalesUploader::hasRowsNotHeld() const
{
    const auto notHeld = [this](const Json& payload) {
        if (!isMap(payload, "transaction"))
            return true;
        const Json& transaction = payload["transaction"];
        const QString key = saleKeyOf(rec::anyTextOr(rec::at(transaction, "SalesId")).trimmed(),
                                      TodaySalesCache::localReferenceOf(transaction));
        const auto refused = m_refused.constFind(key);
        if (refused != m_refused.cend() && *refused == fingerprintOf(payload))
            return false; // refused: it waits for a new cause
        return !isSettling(key);
    };
    const std::vector<Json> rows = queueRows();
    return std::any_of(rows.begin(), rows.end(), notHeld) || std::any_of(m_legacyRows.begin(), m_legacyRows.end(), notHeld);
}

OfflineSalesUploader::~OfflineSalesUploader() = default;

OfflineSalesUploader& OfflineSalesUploader::shared(OfflineSaleQueue& queue, OnlineStatus& connectivity)
{
    // One uploader per application queue, made at the first call and gone with the queue (its
    // holder lives at the root view), so that it never outlives what it works on.
    static TodaySalesCache todaySales;
    const QString name = QStringLiteral("sharedOfflineSalesUploader");
    QObject* owner = queue.lifetime();
    if (auto* found = owner->findChild<OfflineSalesUploader*>(name, Qt::FindDirectChildrenOnly))
        return *found;
    auto* uploader = new OfflineSalesUploader(
        Parts{&queue, &connectivity, &OfflineSaleSendLog::instance(), &todaySales, &Clock::system()}, owner);
    uploader->setObjectName(name);
    return *uploader;
}

bool OfflineSalesUploader::online() const
{
    return m_parts.connectivity->isOnline();
}

void OfflineSalesUploader::step(Step point)
{
    if (m_stepHook)
        m_stepHook(point);
}

void OfflineSalesUploader::setUploading(bool uploading)
{
    m_uploading = uploading;
    emit uploadingChanged(uploading);
}

void OfflineSalesUploader::cancelRetry()
{
    ++m_retryGeneration;
    _uploadRetryTimer.reset();
}

void OfflineSalesUploader::planRetry()
{
    cancelRetry();
    const quint64 generation = m_retryGeneration;
    QPointer<OfflineSalesUploader> self(this);
    _uploadRetryTimer = m_parts.clock->every(retryDelay, [self, generation] {
        if (!self || self->m_retryGeneration != generation)
            return;
        ++self->m_retryGeneration; // one shot: later ticks of this timer do nothing
        unawaited(self->uploadQueuedSales());
    });
}

std::vector<Json> OfflineSalesUploader::queueRows() const
{
    std::vector<Json> rows;
    for (const Json& entry : m_parts.queue->queuedSales()) {
        // Entries without a stored row id are the earlier scheme's sales, handled in the legacy pass.
        if (entry.is_object() && entry.contains(OfflineSaleQueue::queueIdKey)
            && entry[OfflineSaleQueue::queueIdKey].is_number_integer()
            && entry[OfflineSaleQueue::queueIdKey].get<qint64>() > 0
            && (!isMap(entry, "transaction") || sessionHolds(entry))) // a row that is no sale is removed
            rows.push_back(entry);
    }
    return rows;
}

QCoro::Task<> OfflineSalesUploader::refreshConnectivity()
{
    OnlineStatus* connectivity = m_parts.connectivity;
    try {
        co_await withTimeLimit(
            [](OnlineStatus* holder) -> QCoro::Task<bool> {
                co_await holder->probe();
                co_return true;
            }(connectivity),
            connectivityWait, *m_parts.clock);
    } catch (const std::exception&) {
    }
}

bool OfflineSalesUploader::sessionHolds(const Json& payload) const
{
    const std::optional<OfflineSaleOwner> session = OfflineSaleOwner::ofSession();
    const std::optional<QString> shop = OfflineSaleOwner::shopOf(payload);
    return session && shop && *shop == session->shop && SignedInSession::instance().scope() == m_scope;
}

bool OfflineSalesUploader::sessionEnded() const
{
    return SignedInSession::instance().scope() != m_scope || !OfflineSaleOwner::ofSession();
}

QCoro::Task<> OfflineSalesUploader::uploadQueuedSales()
{
    if (m_uploading)
        co_return;
    // Nothing goes without a signed-in session (not from the sign-in screen): the next session
    // starts a run.
    if (!OfflineSaleOwner::ofSession())
        co_return;
    m_scope = SignedInSession::instance().scope();
    setUploading(true);
    QPointer<OfflineSalesUploader> self(this);
    bool retry = false;
    try {
        retry = co_await runPasses();
    } catch (const std::exception& error) {
        qCWarning(appLog).noquote() << "[SYNC] run failed: " + QString::fromUtf8(error.what());
        retry = true;
    }
    if (!self)
        co_return;
    m_legacyRows.clear();
    setUploading(false);
    cancelRetry();
    if (sessionEnded()) {
        // The session this run served ended: the next one runs for its own shop.
        m_retry = false;
        if (OfflineSaleOwner::ofSession())
            unawaited(uploadQueuedSales());
        co_return;
    }
    if (retry)
        planRetry();
}

QCoro::Task<bool> OfflineSalesUploader::runPasses()
{
    // The uploader goes with its queue's holder: after each wait, a run whose uploader is gone
    // stops there.
    QPointer<OfflineSalesUploader> self(this);
    co_await refreshConnectivity();
    if (!self)
        co_return false;
    try {
        co_await m_parts.queue->refreshFromStorage();
    } catch (const std::exception& error) {
        qCWarning(appLog).noquote() << "[SYNC] queue not read: " + QString::fromUtf8(error.what());
    }
    if (!self)
        co_return false;
    qCInfo(appLog).noquote() << QStringLiteral("[SYNC] pending=%1 online=%2")
                                    .arg(queueRows().size())
                                    .arg(online() ? QStringLiteral("true") : QStringLiteral("false"));

    const LocalStorage legacyKey(StorageKeys::offLineCashSales);
    const QVariant legacyData = co_await legacyKey.getData();
    if (!self)
        co_return false;
    m_legacyRows.clear();
    for (Json& legacy : readLegacyOfflineSales(legacyData).value_or(std::vector<Json>())) {
        if (sessionHolds(legacy))
            m_legacyRows.push_back(std::move(legacy));
    }
    if (!m_legacyRows.empty())
        qCInfo(appLog).noquote() << QStringLiteral("[SYNC] legacyRows=%1").arg(m_legacyRows.size());

    m_retry = !online() && (!queueRows().empty() || !m_legacyRows.empty());
    int handled = 1;
    while (handled > 0) {
        handled = 0;
        const std::vector<Json> queued = queueRows();
        if ((queued.empty() && m_legacyRows.empty()) || !online())
            break;
        const bool legacyPass = queued.empty();
        std::vector<Row> rows;
        if (legacyPass) {
            for (size_t i = 0; i < m_legacyRows.size(); ++i)
                rows.push_back(Row{m_legacyRows[i], true, i});
        } else {
            for (const Json& entry : queued)
                rows.push_back(Row{entry, false, 0});
        }
        m_confirmedLegacy.clear();
        for (const Row& row : rows) {
            if (!online()) {
                m_retry = true;
                break;
            }
            const RowResult result = co_await handleRow(row);
            if (!self)
                co_return false;
            if (sessionEnded())
                co_return false;
            if (result == RowResult::confirmed || result == RowResult::removedUnsent)
                ++handled;
            else if (result == RowResult::endPass)
                break;
        }
        if (legacyPass && !m_confirmedLegacy.empty())
            co_await dropConfirmedLegacyRows();
        if (!self)
            co_return false;
        emit passFinished();
    }
    // Held sales wait for the record's look-ups, not for the next run.
    if (hasRowsNotHeld() && online())
        m_retry = true;
    co_return m_retry;
}

QCoro::Task<> OfflineSalesUploader::dropConfirmedLegacyRows()
{
    std::vector<Json> confirmed;
    for (size_t index : m_confirmedLegacy)
        confirmed.push_back(m_legacyRows[index]);
    m_confirmedLegacy.clear();

    // The list as it is now, not as this run first read it: a sale added meanwhile stays, and a
    // list taken into the queue meanwhile is not written back.
    const LocalStorage legacyKey(StorageKeys::offLineCashSales);
    const std::optional<std::vector<Json>> current = readLegacyOfflineSales(co_await legacyKey.getData());
    if (!current) {
        m_legacyRows.clear();
        co_return;
    }
    std::vector<Json> remaining = *current;
    for (const Json& sale : confirmed) {
        const auto found = std::find(remaining.begin(), remaining.end(), sale);
        if (found != remaining.end())
            remaining.erase(found);
    }
    m_legacyRows.clear();
    for (const Json& sale : remaining) {
        if (sessionHolds(sale))
            m_legacyRows.push_back(sale);
    }
    if (remaining.size() == current->size())
        co_return;
    bool written = false;
    if (remaining.empty()) {
        written = co_await legacyKey.removeData();
    } else {
        Json list = Json::array();
        for (Json& sale : remaining)
            list.push_back(std::move(sale));
        written = co_await legacyKey.setData(rec::dump(list));
    }
    // The send log knows them confirmed: the next run removes them unsent.
    if (!written)
        qCWarning(appLog).noquote() << "[SYNC] confirmed legacy rows stay in the list until the next run";
}

QCoro::Task<OfflineSalesUploader::SingleUpload> OfflineSalesUploader::uploadOne(rec::Json row)
{
    SingleUpload outcome;
    const QPointer<OfflineSalesUploader> self(this);
    if (!m_uploading)
        m_scope = SignedInSession::instance().scope();
    if (!sessionHolds(row)) {
        // Another shop's sale, or one whose shop is not known: never sent under this session.
        outcome.otherShop = true;
        co_return outcome;
    }
    const Row single{std::move(row), false, 0};
    const RowResult result = co_await handleRow(single, &outcome);
    if (!self)
        co_return outcome;
    outcome.confirmed = result == RowResult::confirmed || result == RowResult::removedUnsent;
    emit passFinished();
    co_return outcome;
}

QCoro::Task<OfflineSalesUploader::RowResult> OfflineSalesUploader::handleRow(const Row& row, SingleUpload* notes)
{
    if (!isMap(row.payload, "transaction") || !isMap(row.payload, "payment")) {
        if (row.legacy)
            co_return RowResult::kept;
        co_await removeRow(row); // it can never be sent, under any session
        co_return RowResult::removedUnsent;
    }
    if (!sessionHolds(row.payload))
        co_return RowResult::kept; // another shop's: it waits for that shop's session
    const Json& transaction = row.payload["transaction"];
    const QString localReference = TodaySalesCache::localReferenceOf(transaction);
    const QString localSaleId = rec::anyTextOr(rec::at(transaction, "SalesId")).trimmed();
    const QString saleKey = saleKeyOf(localSaleId, localReference);
    // The uploader may go (its screen closed) while a row is on its way: the run then stops where
    // it is; a sale noted sent is looked up, never sent again, by the next run.
    QPointer<OfflineSalesUploader> self(this);
    // One upload at a time for each sale, whoever asks (a run, the history's retry).
    const std::optional<QString> claimKey = OfflineSaleUploadGuard::keyOf(row.payload);
    const OfflineSaleUploadClaim claim(claimKey);
    if (claimKey && !claim.granted()) {
        if (notes)
            notes->busy = true;
        m_retry = true;
        co_return RowResult::kept;
    }
    try {
        OfflineSaleSendLog::Entry entry;
        if (!saleKey.isEmpty())
            entry = co_await m_parts.sendLog->entryOf(saleKey);
        const OfflineSaleSendLog::Note note = entry.note;
        if (!self || sessionEnded())
            co_return RowResult::kept;
        if (note == OfflineSaleSendLog::Note::refused && !notes && entry.fingerprint == fingerprintOf(row.payload)) {
            // The backend refused this very sale: it goes again only on a new cause (the
            // merchant's retry, a changed sale), never on a run's own.
            m_refused.insert(saleKey, entry.fingerprint);
            co_return RowResult::kept;
        }
        if (const auto found = m_foundByLookUp.constFind(saleKey); found != m_foundByLookUp.cend()) {
            // The record's look-ups found it held by the backend (after a restart, or while its
            // answer was lost): confirmed as by its answer, and held against what was shown.
            const std::optional<SaleHistoryModel> sale = *found;
            m_foundByLookUp.erase(found);
            co_await confirmRow(row, saleKey, sale, localSaleId, std::nullopt);
            co_return RowResult::confirmed;
        }
        if (m_confirmedKeys.contains(saleKey) || note == OfflineSaleSendLog::Note::confirmed) {
            // The backend holds this sale already: a row back after a failed deletion, or a copy.
            qCInfo(appLog).noquote() << "[SYNC] already confirmed ref=" + localReference + " sid=" + localSaleId;
            if (note != OfflineSaleSendLog::Note::confirmed)
                co_await m_parts.sendLog->noteConfirmed(saleKey);
            if (!self)
                co_return RowResult::kept;
            co_await removeRow(row);
            co_return RowResult::removedUnsent;
        }
        co_return co_await sendAndConfirm(row, saleKey, note == OfflineSaleSendLog::Note::sent, notes);
    } catch (const std::exception& error) {
        qCWarning(appLog).noquote() << "[SYNC] row ref=" + localReference + " kept: " + QString::fromUtf8(error.what());
        m_retry = true;
        co_return RowResult::kept;
    }
}

QCoro::Task<OfflineSalesUploader::RowResult> OfflineSalesUploader::sendAndConfirm(const Row& row,
                                                                                  const QString& saleKey,
                                                                                  bool sentBefore,
                                                                                  SingleUpload* notes)
{
    const Json transaction = row.payload["transaction"];
    const QString localReference = TodaySalesCache::localReferenceOf(transaction);
    const QString localSaleId = rec::anyTextOr(rec::at(transaction, "SalesId")).trimmed();
    const std::optional<QString> saleDate = saleDateOf(row.payload, transaction);

    CreateTransactionModel read = CreateTransactionModel::fromMap(transaction);
    if (saleDate)
        read.transactiondate = saleDate;
    const CreateTransactionModel request = _normalizeTransactionForApi(read, true);
    const DirectPaymentModel payment = _normalizePaymentForApi(DirectPaymentModel::fromMap(row.payload["payment"]));
    const SaleIdentity identity{localSaleId, read.amount, saleDate ? SaleIdentity::dayOf(*saleDate) : QString()};
    QPointer<OfflineSalesUploader> self(this);

    if (const std::optional<UnsettledWrite> held = heldWrite(saleKey); held && notes && checker()) {
        // The merchant asks: the checker's look-up, at once (joining the one that runs).
        const WriteLookUp<Json> answer = co_await checker()->checkNow(held->id);
        if (!self || sessionEnded())
            co_return RowResult::kept;
        if (answer.outcome == WriteOutcome::done) {
            m_foundByLookUp.remove(saleKey);
            const std::optional<SaleHistoryModel> found = saleOfLookUp(answer.record.value_or(Json()));
            co_await confirmRow(row, saleKey, found, localSaleId, std::nullopt);
            co_return RowResult::confirmed;
        }
        if (answer.outcome == WriteOutcome::notDone)
            sentBefore = false; // absent past its settle time: not recorded
    }
    if (const std::optional<UnsettledWrite> held = heldWrite(saleKey)) {
        // An earlier answer was lost: the record's checker looks it up, one look-up at a time
        // with growing pauses, and its settling starts a run. A run asks nothing meanwhile.
        qCInfo(appLog).noquote() << "[SYNC] held ref=" + localReference + " sid=" + localSaleId
                                        + " (answer lost, checked until "
                                        + record().settleDeadline(*held).toString(Qt::ISODate) + ")";
        if (notes)
            notes->held = true;
        co_return RowResult::kept;
    }
    if (sentBefore && m_knownNotDone.contains(saleKey)) {
        // The record's look-up found it absent once its settle time had passed: not recorded.
        sentBefore = false;
    }
    if (sentBefore) {
        // An earlier attempt may have reached the backend without its answer reaching us (a
        // crash before the record kept it): looked up once.
        qCInfo(appLog).noquote() << "[SYNC] Looking up ref=" + localReference + " sid=" + localSaleId;
        WriteLookUp<SaleHistoryModel> byId = WriteLookUp<SaleHistoryModel>::absent();
        const QString serverId = m_serverIds.value(saleKey);
        if (!serverId.isEmpty()) {
            byId = co_await SaleRequests::lookUpSaleById(serverId);
            if (!self || sessionEnded())
                co_return RowResult::kept;
            if (byId.outcome == WriteOutcome::done) {
                co_await confirmRow(row, saleKey, byId.record, serverId, std::nullopt);
                co_return RowResult::confirmed;
            }
        }
        if (byId.outcome != WriteOutcome::unknown && isValidServerSaleId(localSaleId))
            byId = co_await SaleRequests::lookUpSaleById(localSaleId.trimmed());
        if (!self || sessionEnded())
            co_return RowResult::kept;
        if (byId.outcome == WriteOutcome::done) {
            co_await confirmRow(row, saleKey, byId.record, localSaleId, std::nullopt);
            co_return RowResult::confirmed;
        }
        WriteOutcome listed = WriteOutcome::unknown;
        if (byId.outcome != WriteOutcome::unknown)
            listed = co_await lookUpOnBackend(localReference, identity);
        if (!self || sessionEnded())
            co_return RowResult::kept;
        if (listed == WriteOutcome::done) {
            co_await confirmRow(row, saleKey, std::nullopt, localSaleId, std::nullopt);
            co_return RowResult::confirmed;
        }
        if (listed == WriteOutcome::unknown) {
            // Not known to be absent: posting now could make it twice. Held in the record, whose
            // checker looks it up from now on (the settle time counts from now, the safe side).
            qCInfo(appLog).noquote() << "[SYNC] held ref=" + localReference + " sid=" + localSaleId + " (look-up unanswered)";
            if (notes)
                notes->held = true;
            if (!holdUnanswered(saleKey, identity.toIdentity(localReference)))
                m_retry = true;
            co_return RowResult::kept;
        }
    }

    if (!saleKey.isEmpty())
        co_await m_parts.sendLog->noteSent(saleKey);
    if (!self || sessionEnded())
        co_return RowResult::kept;
    m_knownNotDone.remove(saleKey);
    m_refused.remove(saleKey);
    step(Step::beforeSend);
    // Sent through the write pipeline: it holds nothing sent while the sale is recorded unsettled,
    // enters the write in the record before it leaves (a lost answer keeps the sale held there,
    // across restarts, until the backend is seen to hold it or the settle time has passed), and
    // settles it by the verdict of the queued sale's own request (OfflineSaleWrite::order).
    const QString writeKey = writeKeyOf(row, saleKey);
    const QString target = unsettledTarget(writeKey);
    auto told = std::make_shared<OfflineSaleAnswer>();
    OfflineSaleSend upload;
    upload.request = request;
    upload.payment = payment;
    upload.key = writeKey;
    upload.localSaleId = localSaleId;
    upload.localReference = localReference;
    upload.identity = identity;
    OfflineSaleHooks hooks;
    hooks.sending = [self] {
        if (self)
            self->step(Step::createSending);
    };
    hooks.answered = [self] {
        if (self)
            self->step(Step::answerReceived);
    };
    hooks.ended = [self] { return !self || self->sessionEnded(); };
    WriteOrder order = OfflineSaleWrite::order(std::move(upload), told, std::move(hooks));
    qCInfo(appLog).noquote() << "[SYNC] Attempting ref=" + localReference + " sid=" + localSaleId;
    // Its settling is this run's to act on: the record's settled signal starts nothing for it.
    m_sendingTargets.insert(target);
    const WriteResult result = co_await pipeline().send(std::move(order));
    if (!self)
        co_return RowResult::kept;
    m_sendingTargets.remove(target);
    const bool nothingLeft = result.outcome == WriteResult::Outcome::notSent || result.outcome == WriteResult::Outcome::held
                          || result.outcome == WriteResult::Outcome::notRecorded;
    if (nothingLeft && !sentBefore && !saleKey.isEmpty()) {
        // Known not to have left: not "sent" (which would have it looked up first and held), so
        // that it goes as soon as the backend answers again.
        try {
            co_await m_parts.sendLog->noteNotSent(saleKey);
        } catch (const std::exception& error) {
            qCWarning(appLog).noquote() << "[SYNC] the send log not written: " + QString::fromUtf8(error.what());
        }
        if (!self)
            co_return RowResult::kept;
    }
    if (told->ended || sessionEnded()) {
        // The session that sent it ended meanwhile (its reply was dropped): the write stays
        // unknown in the record of its own shop, looked up when that shop signs in again.
        co_return RowResult::kept;
    }
    switch (result.outcome) {
    case WriteResult::Outcome::done:
        break;
    case WriteResult::Outcome::refused: {
        // Refused: known not recorded, in the backend's words. It is not sent again without a new
        // cause (the merchant's retry, a changed sale): the same request would be refused again.
        qCInfo(appLog).noquote() << "[SYNC] refused ref=" + localReference + " sid=" + localSaleId + ": " + result.reason;
        if (notes)
            notes->refusal = refusalText(result.reason);
        const QString fingerprint = fingerprintOf(row.payload);
        m_refused.insert(saleKey, fingerprint);
        if (!saleKey.isEmpty()) {
            try {
                co_await m_parts.sendLog->noteRefused(saleKey, result.reason.trimmed(), fingerprint);
            } catch (const std::exception& error) {
                qCWarning(appLog).noquote() << "[SYNC] the send log not written: " + QString::fromUtf8(error.what());
            }
        }
        if (self)
            emit refused(saleKey);
        co_return RowResult::kept;
    }
    case WriteResult::Outcome::notSent:
    case WriteResult::Outcome::notDone:
        // Nothing reached the backend (a connection refused, a name not resolved), or the record
        // found it absent past its settle time: known not recorded, sent again by the next run
        // with no wait and no look-up.
        qCInfo(appLog).noquote() << "[SYNC] not sent ref=" + localReference + " sid=" + localSaleId;
        m_retry = true;
        co_return RowResult::kept;
    case WriteResult::Outcome::unknown:
        // The backend may still be recording it, or hold it already: held in the record, whose
        // look-ups take it up (no run before that).
        if (told->serverIdUnanswered && told->response) {
            const QString serverId = told->response->salesId.trimmed();
            m_serverIds.insert(saleKey, serverId);
            if (result.write)
                record().learn(result.write->id, "serverSalesId", rec::toStd(serverId));
        }
        if (notes)
            notes->held = true;
        co_return RowResult::kept;
    case WriteResult::Outcome::held:
        // Another upload of the sale is recorded unsettled: its look-ups decide.
        if (notes)
            notes->held = true;
        co_return RowResult::kept;
    case WriteResult::Outcome::notRecorded:
        // The device could not keep the write: nothing was sent.
        if (notes)
            notes->held = true;
        m_retry = true;
        co_return RowResult::kept;
    }
    const std::optional<TransactionResponseModel>& response = told->response;
    std::optional<SaleHistoryModel> sale = told->resolved;
    if (!sale && response)
        sale = response->saleHistoryDetail;
    const bool hasValidId = response && isValidServerSaleId(response->salesId);
    QString saleId = hasValidId ? response->salesId : localSaleId;
    if (saleId.isEmpty())
        saleId = told->serverReference;
    // Named first: GCC 12 destroys a temporary made inside a conditional operand of a co_await
    // expression twice.
    std::optional<QString> serverDate;
    if (response)
        serverDate = response->transactionDate;
    co_await confirmRow(row, saleKey, sale, saleId, serverDate);
    co_return RowResult::confirmed;
}

QCoro::Task<> OfflineSalesUploader::confirmRow(const Row& row, const QString& saleKey,
                                               std::optional<SaleHistoryModel> sale, QString saleId,
                                               std::optional<QString> serverDate)
{
    QPointer<OfflineSalesUploader> self(this);
    if (!saleKey.isEmpty()) {
        m_confirmedKeys.insert(saleKey);
        m_serverIds.remove(saleKey);
        m_refused.remove(saleKey);
        try {
            settleHeld(saleKey, WriteOutcome::done);
        } catch (const std::exception& error) {
            qCWarning(appLog).noquote() << "[SYNC] the record of unsettled writes not written: " + QString::fromUtf8(error.what());
        }
        try {
            co_await m_parts.sendLog->noteConfirmed(saleKey);
        } catch (const std::exception& error) {
            // Kept in memory: this process will not send it again; a later start looks it up.
            qCWarning(appLog).noquote() << "[SYNC] confirmation not noted: " + QString::fromUtf8(error.what());
        }
        if (!self)
            co_return;
    }
    co_await removeRow(row);
    if (!self)
        co_return;
    step(Step::rowDeleted);
    if (!sale && isValidServerSaleId(saleId)) {
        // Found by its reference alone: what the backend recorded (its total, what is left to
        // pay) is read by its id, so that the seller is held to it.
        const WriteLookUp<SaleHistoryModel> read = co_await SaleRequests::lookUpSaleById(saleId.trimmed());
        if (!self)
            co_return;
        sale = read.record;
    }
    if (!saleKey.isEmpty())
        announceConfirmed(saleKey, sale, QueuedSaleShown::of(row.payload));
    if (!self)
        co_return;
    // Best effort: the sale is on the backend and out of the queue whatever happens here.
    try {
        co_await m_parts.todaySales->_cacheSyncedSaleForToday(std::move(sale), saleId, row.payload,
                                                              std::move(serverDate));
    } catch (const std::exception& error) {
        qCWarning(appLog).noquote() << "[SYNC] today's sales not written: " + QString::fromUtf8(error.what());
    }
}

void OfflineSalesUploader::announceConfirmed(const QString& saleKey, const std::optional<SaleHistoryModel>& sale,
                                             const std::optional<QueuedSaleShown>& shown)
{
    if (!isSignalConnected(QMetaMethod::fromSignal(&OfflineSalesUploader::saleConfirmed))) {
        // Nothing follows yet (the selling screen comes later): kept for the screen that will.
        if (sale && shown)
            m_unfollowed.push_back(Confirmation{saleKey, *sale, *shown});
        return;
    }
    emit saleConfirmed(saleKey, sale, shown);
}

std::optional<SaleHistoryModel> OfflineSalesUploader::saleOfLookUp(const Json& found)
{
    if (!found.is_object() || found.empty())
        return std::nullopt;
    try {
        return SaleHistoryModel::fromMap(found);
    } catch (const std::exception& error) {
        qCWarning(appLog).noquote() << "[SYNC] the sale found does not read: " + QString::fromUtf8(error.what());
        return std::nullopt;
    }
}

QCoro::Task<> OfflineSalesUploader::removeRow(const Row& row)
{
    if (row.legacy) {
        m_confirmedLegacy.push_back(row.legacyIndex);
        co_return;
    }
    co_await m_parts.queue->removeByQueueId(rec::untyped(rec::at(row.payload, OfflineSaleQueue::queueIdKey)));
}

QCoro::Task<bool> OfflineSalesUploader::isConfirmedOnBackend(QString reference, SaleIdentity sale)
{
    const WriteOutcome listed = co_await lookUpOnBackend(std::move(reference), std::move(sale));
    co_return listed == WriteOutcome::done;
}

QCoro::Task<WriteOutcome> OfflineSalesUploader::lookUpOnBackend(QString reference, SaleIdentity sale)
{
    reference = reference.trimmed();
    if (reference.isEmpty())
        co_return WriteOutcome::notDone;
    // One look: a sale it cannot tell is held in the record, whose checker asks again with its
    // growing pauses.
    co_return (co_await OfflineSaleWrite::findOnce(reference, sale)).outcome;
}

bool OfflineSalesUploader::holdUnanswered(const QString& saleKey, const Json& identity)
{
    if (saleKey.isEmpty())
        return false;
    try {
        const std::optional<qint64> entry = record().enter(OfflineSaleWrite::kind, unsettledTarget(saleKey), identity);
        if (!entry)
            return true; // already held
        record().markUnknown(*entry);
        return true;
    } catch (const std::exception& error) {
        qCWarning(appLog).noquote() << "[SYNC] the record of unsettled writes not written: " + QString::fromUtf8(error.what());
        return false;
    }
}
