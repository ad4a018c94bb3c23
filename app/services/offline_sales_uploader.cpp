#include "app/services/offline_sales_uploader.h"

#include "app/data/legacy_offline_sales.h"
#include "app/data/local_storage.h"
#include "app/data/offline_sale_owner.h"
#include "app/data/offline_sale_send_log.h"
#include "app/data/offline_sale_upload_guard.h"
#include "app/data/requests/api_requests.h"
#include "app/data/signed_in_session.h"
#include "app/data/storage_keys.h"
#include "app/presentation/screens/selling/sale_request_normalizers.h"
#include "app/data/today_sales_cache.h"
#include "app/data/writes/unsettled_write_checker.h"
#include "app/presentation/state/connectitivity_cubit.h"
#include "app/presentation/state/pos_offline_cash_sale_cubit.h"
#include "app/utils/app_log.h"
#include "app/utils/clock.h"
#include "app/utils/time_limit.h"
#include "app/utils/unawaited.h"

#include <QDateTime>
#include <QPointer>
#include <QScopedValueRollback>

#include <algorithm>
#include <array>
#include <cmath>

namespace {

using rec::Json;
using namespace std::chrono_literals;

QString norm(const std::optional<QString>& text)
{
    return text.value_or(QString()).trimmed();
}

bool isMap(const Json& row, const char* key)
{
    return row.is_object() && row.contains(key) && row[key].is_object();
}

QString nullable(const std::optional<QString>& text)
{
    return text ? *text : QStringLiteral("null");
}

// The date of a queued sale: "createdAt", else the request's "Date", else its "Transactiondate".
std::optional<QString> saleDateOf(const Json& row, const Json& transaction)
{
    if (auto created = rec::anyText(rec::at(row, "createdAt")))
        return created;
    return rec::anyText(rec::fallback(transaction, {"Date", "Transactiondate"}));
}

// Leaves a write unknown when it goes while the write is still in flight.
struct UnsettledUnlessSettled {
    UnsettledWrites& record;
    std::optional<qint64> id;

    ~UnsettledUnlessSettled()
    {
        if (!id)
            return;
        try {
            const std::optional<UnsettledWrite> write = record.find(*id);
            if (write && write->inFlight)
                record.markUnknown(*id);
        } catch (const std::exception& error) {
            qCWarning(appLog).noquote() << "[SYNC] the record of unsettled writes not written: " + QString::fromUtf8(error.what());
        }
    }
};

// The key under which a sale is noted: its sale id, else its local reference.
QString saleKeyOf(const QString& localSaleId, const QString& localReference)
{
    if (!localSaleId.isEmpty())
        return localSaleId;
    return localReference.isEmpty() ? QString() : QStringLiteral("ref:") + localReference;
}

} // namespace

OfflineSalesUploader::OfflineSalesUploader(Parts parts, QObject* parent) : QObject(parent), m_parts(parts)
{
    connect(m_parts.connectivity, &CubitBase::stateChanged, this, [this] {
        if (m_parts.connectivity->state())
            unawaited(_uploadOfflineSales());
    });
    // A session that begins may be the one of a shop whose sales wait.
    connect(&SignedInSession::instance(), &SignedInSession::scopeChanged, this, [this] {
        if (m_uploading)
            m_retry = true;
        else
            unawaited(_uploadOfflineSales());
    });
    // A held sale settled by the record's look-ups (found: it leaves the queue; not found once
    // the settle time has passed: it is sent again) is taken up at once.
    try {
        connect(&record(), &UnsettledWrites::settled, this, [this](const UnsettledWrite& write, WriteOutcome outcome) {
            if (m_ownSettle || write.kind != QLatin1String(UnsettledKind::offlineSale))
                return;
            // What the look-up found is what the run acts on, without asking the backend again.
            const QString saleKey = write.target.mid(unsettledTarget({}).size());
            if (outcome == WriteOutcome::done)
                m_confirmedKeys.insert(saleKey);
            else
                m_knownNotDone.insert(saleKey);
            if (m_uploading)
                m_retry = true;
            else
                unawaited(_uploadOfflineSales());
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

QString OfflineSalesUploader::unsettledTarget(const QString& saleKey)
{
    return QStringLiteral("offlineSale:") + saleKey;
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
        return !isSettling(key);
    };
    const std::vector<Json> rows = queueRows();
    return std::any_of(rows.begin(), rows.end(), notHeld) || std::any_of(m_legacyRows.begin(), m_legacyRows.end(), notHeld);
}

OfflineSalesUploader::~OfflineSalesUploader() = default;

OfflineSalesUploader& OfflineSalesUploader::shared(PosOfflineCashSaleCubit& queue, ConnectitivityCubit& connectivity)
{
    // One uploader per application queue, made at the first call and gone with the queue's
    // holder (the root view), so that it never outlives the holders it works on.
    static TodaySalesCache todaySales;
    const QString name = QStringLiteral("sharedOfflineSalesUploader");
    if (auto* found = queue.findChild<OfflineSalesUploader*>(name, Qt::FindDirectChildrenOnly))
        return *found;
    auto* uploader = new OfflineSalesUploader(
        Parts{&queue, &connectivity, &OfflineSaleSendLog::instance(), &todaySales, &Clock::system()}, &queue);
    uploader->setObjectName(name);
    return *uploader;
}

bool OfflineSalesUploader::online() const
{
    return m_parts.connectivity->state();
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
        unawaited(self->_uploadOfflineSales());
    });
}

std::vector<Json> OfflineSalesUploader::queueRows() const
{
    std::vector<Json> rows;
    for (const Json& entry : m_parts.queue->state()) {
        // Entries without a stored row id are the earlier scheme's sales, handled in the legacy pass.
        if (entry.is_object() && entry.contains(PosOfflineCashSaleCubit::queueIdKey)
            && entry[PosOfflineCashSaleCubit::queueIdKey].is_number_integer()
            && entry[PosOfflineCashSaleCubit::queueIdKey].get<qint64>() > 0
            && (!isMap(entry, "transaction") || sessionHolds(entry))) // a row that is no sale is removed
            rows.push_back(entry);
    }
    return rows;
}

QCoro::Task<> OfflineSalesUploader::refreshConnectivity()
{
    ConnectitivityCubit* connectivity = m_parts.connectivity;
    try {
        co_await withTimeLimit(
            [](ConnectitivityCubit* holder) -> QCoro::Task<bool> {
                co_await holder->init();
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

QCoro::Task<> OfflineSalesUploader::_uploadOfflineSales()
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
            unawaited(_uploadOfflineSales());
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
        OfflineSaleSendLog::Note note = OfflineSaleSendLog::Note::none;
        if (!saleKey.isEmpty())
            note = co_await m_parts.sendLog->noteOf(saleKey);
        if (!self || sessionEnded())
            co_return RowResult::kept;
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
            co_await confirmRow(row, saleKey, std::nullopt, localSaleId, std::nullopt);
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
            byId = co_await ApiRequests::lookUpSaleById(serverId);
            if (!self || sessionEnded())
                co_return RowResult::kept;
            if (byId.outcome == WriteOutcome::done) {
                co_await confirmRow(row, saleKey, byId.record, serverId, std::nullopt);
                co_return RowResult::confirmed;
            }
        }
        if (byId.outcome != WriteOutcome::unknown && isValidServerSaleId(localSaleId))
            byId = co_await ApiRequests::lookUpSaleById(localSaleId.trimmed());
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
    step(Step::beforeSend);
    // Entered in the record right before it leaves: a lost answer holds the sale there, across
    // restarts, until the backend is seen to hold it or the settle time has passed.
    UnsettledWrites& unsettled = record(); // still there should this uploader go meanwhile
    std::optional<qint64> entry;
    if (!saleKey.isEmpty()) {
        entry = unsettled.enter(UnsettledKind::offlineSale, unsettledTarget(saleKey), identity.toIdentity(localReference));
        if (!entry) {
            if (notes)
                notes->held = true;
            co_return RowResult::kept;
        }
    }
    // However this ends (this uploader gone meanwhile, a failure), a write still in flight is left
    // unknown: a later run or the record's look-ups settle it.
    const UnsettledUnlessSettled leftUnknown{unsettled, entry};
    qCInfo(appLog).noquote() << "[SYNC] Attempting ref=" + localReference + " sid=" + localSaleId;
    step(Step::createSending);
    const WriteLookUp<TransactionResponseModel> sent = co_await ApiRequests::sendTransaction(request, payment);
    const std::optional<TransactionResponseModel>& response = sent.record;
    if (self && sessionEnded()) {
        // The session that sent it ended meanwhile (its reply was dropped): the write stays
        // unknown in the record of its own shop, looked up when that shop signs in again.
        co_return RowResult::kept;
    }
    if (!self) {
        // Gone before the answer was taken: nothing left, or the next run looks the sale up.
        if (entry && sent.outcome == WriteOutcome::notDone && !response)
            unsettled.settle(*entry, WriteOutcome::notDone);
        co_return RowResult::kept;
    }
    step(Step::answerReceived);
    if (sent.outcome == WriteOutcome::notDone && !response) {
        // Nothing reached the backend (a connection refused), or it answered with a refusal:
        // known not recorded, sent again by the next run with no wait.
        qCInfo(appLog).noquote() << "[SYNC] not sent ref=" + localReference + " sid=" + localSaleId;
        if (entry)
            settleOwn(*entry, WriteOutcome::notDone);
        m_retry = true;
        co_return RowResult::kept;
    }

    const bool hasValidId = response && isValidServerSaleId(response->salesId);
    QString serverReference;
    if (response) {
        if (response->saleHistoryDetail)
            serverReference = response->saleHistoryDetail->reference.trimmed();
        else
            serverReference = norm(response->reference);
    }
    bool confirmed = response && (response->isSuccess || norm(response->status) == QLatin1String("01"));
    std::optional<SaleHistoryModel> resolved;
    // An answer that names the backend's id for the sale, which cannot be looked up: the sale may
    // be held under that id alone, so it is never taken for refused.
    bool serverIdUnanswered = false;
    if (hasValidId) {
        const WriteLookUp<SaleHistoryModel> byServerId = co_await ApiRequests::lookUpSaleById(response->salesId.trimmed());
        if (!self || sessionEnded())
            co_return RowResult::kept;
        resolved = byServerId.record;
        serverIdUnanswered = byServerId.outcome == WriteOutcome::unknown;
    }
    if (!confirmed && resolved)
        confirmed = true;
    if (!confirmed) {
        resolved = co_await resolveSaleByIdExact(localSaleId);
        if (!self || sessionEnded())
            co_return RowResult::kept;
        confirmed = resolved.has_value();
    }
    if (!confirmed) {
        confirmed = co_await isConfirmedOnBackend(serverReference.isEmpty() ? localReference : serverReference,
                                                  identity);
        if (self && !sessionEnded() && !confirmed && !serverReference.isEmpty() && serverReference != localReference)
            confirmed = co_await isConfirmedOnBackend(localReference, identity);
        if (!self || sessionEnded())
            co_return RowResult::kept;
    }
    qCInfo(appLog).noquote()
        << QStringLiteral("[SYNC] response isSuccess=%1 status=%2 salesId=%3 hasValidId=%4 confirmed=%5")
               .arg(response ? (response->isSuccess ? QStringLiteral("true") : QStringLiteral("false"))
                             : QStringLiteral("null"),
                    response ? nullable(response->status) : QStringLiteral("null"),
                    response ? response->salesId : QStringLiteral("null"),
                    hasValidId ? QStringLiteral("true") : QStringLiteral("false"),
                    confirmed ? QStringLiteral("true") : QStringLiteral("false"));
    if (!confirmed) {
        if (sent.outcome == WriteOutcome::unknown || serverIdUnanswered) {
            // The backend may still be recording it, or hold it already: held in the record,
            // whose look-ups take it up (no run before that).
            if (serverIdUnanswered) {
                m_serverIds.insert(saleKey, response->salesId.trimmed());
                if (entry)
                    record().learn(*entry, "serverSalesId", rec::toStd(response->salesId.trimmed()));
            }
            if (entry)
                record().markUnknown(*entry);
            else
                m_retry = true;
            if (notes)
                notes->held = true;
        } else {
            // Refused, or never sent (nothing reached the backend): known not recorded.
            if (entry)
                settleOwn(*entry, WriteOutcome::notDone);
            if (notes && response)
                notes->refusal = response->message.trimmed();
            m_retry = true;
        }
        co_return RowResult::kept;
    }
    std::optional<SaleHistoryModel> sale = resolved;
    if (!sale && response)
        sale = response->saleHistoryDetail;
    QString saleId = hasValidId ? response->salesId : localSaleId;
    if (saleId.isEmpty())
        saleId = serverReference;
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
    // Best effort: the sale is on the backend and out of the queue whatever happens here.
    try {
        co_await m_parts.todaySales->_cacheSyncedSaleForToday(std::move(sale), saleId, row.payload,
                                                              std::move(serverDate));
    } catch (const std::exception& error) {
        qCWarning(appLog).noquote() << "[SYNC] today's sales not written: " + QString::fromUtf8(error.what());
    }
}

QCoro::Task<> OfflineSalesUploader::removeRow(const Row& row)
{
    if (row.legacy) {
        m_confirmedLegacy.push_back(row.legacyIndex);
        co_return;
    }
    co_await m_parts.queue->removeByQueueId(rec::untyped(rec::at(row.payload, PosOfflineCashSaleCubit::queueIdKey)));
}

QCoro::Task<std::optional<SaleHistoryModel>> OfflineSalesUploader::resolveSaleByIdExact(QString id)
{
    if (!isValidServerSaleId(id))
        co_return std::nullopt;
    co_return co_await ApiRequests::getSaleById(id.trimmed());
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
    co_return co_await OfflineSaleWrite::findOnce(reference, sale);
}

bool OfflineSalesUploader::holdUnanswered(const QString& saleKey, const Json& identity)
{
    if (saleKey.isEmpty())
        return false;
    try {
        const std::optional<qint64> entry = record().enter(UnsettledKind::offlineSale, unsettledTarget(saleKey), identity);
        if (!entry)
            return true; // already held
        record().markUnknown(*entry);
        return true;
    } catch (const std::exception& error) {
        qCWarning(appLog).noquote() << "[SYNC] the record of unsettled writes not written: " + QString::fromUtf8(error.what());
        return false;
    }
}
