/*
 * Keeps a cash sale on this computer and answers at once as if it had been accepted.
 * enqueueCashOffline() gives the sale a fresh id and an 8-digit reference, turns it into one JSON
 * record, and offers that record to the holder's queue, then to the legacy list, then to the queue
 * again. After the first attempt, success is judged by reading the store back, not by what the
 * write reported. Only when no store shows the sale does the caller get an exception, which
 * carries the disk-full flag gathered by the attempts.
 */
#include "app/presentation/screens/selling/cash_sale_queue.h"

#include "app/config/app_localizations.h"
#include "app/config/app_texts.h"
#include "app/data/offline_sale_queue.h"
#include "app/data/legacy_offline_sales.h"
#include "app/data/local_storage.h"
#include "app/data/sqlite/sqlite_statement.h"
#include "app/data/storage_keys.h"
#include "app/presentation/state/pos_offline_cash_sale_cubit.h"
#include "app/utils/clock.h"
#include "app/utils/time_limit.h"
#include "app/utils/time_uuid.h"

#include <QDateTime>
#include <QSet>

#include <random>

namespace {

constexpr std::uint32_t kReferenceCount = 100000000;
constexpr int kRedraws = 500;

// Eight digits with leading zeros: 42 gives "00000042". The modulo lets a caller count past the
// end, so 100000000 wraps to "00000000".
QString padded(std::uint32_t value)
{
    return QStringLiteral("%1").arg(value % kReferenceCount, 8, 10, QLatin1Char('0'));
}

// A record that is no object, or whose "transaction" is absent or no object, gives an empty value
// that fails is_object(); callers test that before reading from it.
rec::Json transactionOf(const rec::Json& record)
{
    if (!record.is_object())
        return rec::Json();
    auto it = record.find("transaction");
    return it != record.end() && it->is_object() ? *it : rec::Json();
}

QString referenceOf(const rec::Json& transaction)
{
    return rec::anyTextOr(rec::fallback(transaction, {"Reference", "Referenceticket", "reference", "referenceTicket"}));
}

QString salesIdOf(const rec::Json& transaction)
{
    return rec::anyTextOr(rec::fallback(transaction, {"SalesId", "salesId"}));
}

// The references of the queued records (a record without a transaction map gives none).
QSet<QString> takenReferences(const std::vector<rec::Json>& queued)
{
    QSet<QString> taken;
    try {
        for (const rec::Json& record : queued) {
            const rec::Json transaction = transactionOf(record);
            if (!transaction.is_object())
                continue;
            // Trimmed, so a stored reference with stray blanks still blocks its digits; blank
            // references are left out.
            const QString reference = referenceOf(transaction).trimmed();
            if (!reference.isEmpty())
                taken.insert(reference);
        }
    } catch (const std::exception&) {
        // What was gathered so far is enough to avoid most clashes.
    }
    return taken;
}

} // namespace

CashSaleQueue::CashSaleQueue(PosOfflineCashSaleCubit& holder, Clock& clock) : m_holder(holder), m_clock(clock) {}

rec::Json CashSaleQueue::buildRecord(const CreateTransactionModel& request, const DirectPaymentModel& payment,
                                     const QString& salesId, const QString& reference, const QDateTime& createdAt)
{
    CreateTransactionModel queued = request;
    queued.isOffline = true;
    queued.salesId = salesId;
    queued.reference = reference;
    queued.referenceTicket = reference;
    // The moment of the sale travels in "createdAt" instead, and the date is not among the keys
    // copied below.
    queued.transactiondate.reset();
    rec::Json transaction = queued.toMap();
    // The uploader reads both back as text: they stay even when the session has none.
    transaction["BeneficiaryId"] = rec::toStd(queued.beneficiaryId);
    transaction["Storagelocationid"] = rec::toStd(queued.storageLocationId);
    rec::Json ordered = rec::Json::object();
    // Only these keys reach the record, so a new field of the request must be added here to be
    // queued. A key that toMap() left out is skipped, not written as null.
    for (const char* key : {"BeneficiaryId", "Transactiontypecode", "Amount", "Reference", "Method",
                            "PaymentReference", "LoyaltyCardReference", "SalesId", "Storagelocationid", "Customerid",
                            "SalesProducts", "TaxeCodes", "IsGift", "IsOffline", "Referenceticket"}) {
        auto it = transaction.find(key);
        if (it != transaction.end())
            ordered[key] = *it;
    }
    rec::Json record = rec::Json::object();
    record["transaction"] = ordered;
    record["payment"] = payment.toMap();
    record["createdAt"] = rec::toStd(rec::isoText(createdAt.toLocalTime()));
    return record;
}

// Built from local values alone. transactionDate is the time of this call, so it can be slightly
// later than the record's "createdAt".
TransactionResponseModel CashSaleQueue::localAnswer(const QString& salesId, const QString& reference)
{
    TransactionResponseModel answer;
    answer.message = Texts::saleCompletedSuccessfully();
    answer.status = QStringLiteral("01");
    answer.isSuccess = true;
    answer.beneficiairyAccountId = QString();
    answer.transactionDate = rec::isoText(QDateTime::currentDateTime());
    answer.reference = reference;
    answer.resteTransaction = rec::Number(qint64(0));
    answer.salesId = salesId;
    return answer;
}

QString CashSaleQueue::_generateUniqueOfflineReference8(const std::vector<rec::Json>& queued, Draw draw)
{
    const QSet<QString> taken = takenReferences(queued);
    if (!draw) {
        // The engine is shared by pointer, so copies of the draw go on with one sequence instead
        // of repeating it. A draw passed in by the caller replaces it and makes the result
        // predictable.
        auto engine = std::make_shared<std::mt19937>(std::random_device{}());
        draw = [engine] { return std::uniform_int_distribution<std::uint32_t>(0, kReferenceCount - 1)(*engine); };
    }
    // The modulo folds an oversized draw into range: 100000005 becomes 5.
    std::uint32_t value = draw() % kReferenceCount;
    for (int redraw = 0; redraw < kRedraws && taken.contains(padded(value)); ++redraw)
        value = draw() % kReferenceCount;
    if (!taken.contains(padded(value)))
        return padded(value);
    // Counting wraps at the end: with "99999999" and "00000000" taken and 99999999 drawn last,
    // step 2 gives 100000001, which is padded to "00000001". The sum stays below 200000000, so it
    // cannot overflow.
    for (std::uint32_t step = 0; step < kReferenceCount; ++step) {
        const QString candidate = padded(value + step);
        if (!taken.contains(candidate))
            return candidate;
    }
    return padded(value);
}

QCoro::Task<> CashSaleQueue::_backupOfflineSaleLegacy(rec::Json record)
{
    try {
        LocalStorage storage(StorageKeys::offLineCashSales);
        const QVariant stored = co_await storage.getData();
        std::vector<rec::Json> records = readLegacyOfflineSales(stored).value_or(std::vector<rec::Json>{});
        const rec::Json transaction = transactionOf(record);
        const QString salesId = salesIdOf(transaction);
        const QString reference = referenceOf(transaction);
        // If the sale is already listed, the list is left as it is. Elements without a transaction
        // map are passed over in this comparison but still written back below.
        for (const rec::Json& element : records) {
            const rec::Json other = transactionOf(element);
            if (!other.is_object())
                continue;
            // Empty values are not compared, or two records that both lack a reference would count
            // as one sale.
            if ((!salesId.isEmpty() && salesIdOf(other) == salesId)
                || (!reference.isEmpty() && referenceOf(other) == reference))
                co_return;
        }
        rec::Json list = rec::Json::array();
        for (rec::Json& element : records)
            list.push_back(std::move(element));
        list.push_back(std::move(record));
        // A failed write is only logged; enqueueCashOffline() learns the outcome through
        // existsInLegacy().
        const bool written = co_await storage.setData(rec::dump(list));
        if (!written)
            qWarning().noquote() << "[OfflineQueue] legacy backup not written";
    } catch (const std::exception& error) {
        qWarning().noquote() << "[OfflineQueue] legacy backup failed:" << error.what();
    }
}

bool CashSaleQueue::payloadMatches(const rec::Json& record, const QString& salesId, const QString& reference)
{
    const rec::Json transaction = transactionOf(record);
    if (!transaction.is_object())
        return false;
    const QString id = salesIdOf(transaction).trimmed();
    const QString ref = rec::anyTextOr(rec::fallback(transaction, {"Reference", "Referenceticket", "reference"})).trimmed();
    // One match is enough, and an empty argument matches nothing, so a record lacking an id is not
    // taken for the sale.
    return (!salesId.isEmpty() && id == salesId) || (!reference.isEmpty() && ref == reference);
}

// Reads the list afresh to confirm what the backup really left there. A value that is not text, is
// blank or is no JSON array counts as not holding the sale.
QCoro::Task<bool> CashSaleQueue::existsInLegacy(QString salesId, QString reference)
{
    try {
        const QVariant stored = co_await LocalStorage(StorageKeys::offLineCashSales).getData();
        if (stored.metaType().id() != QMetaType::QString || stored.toString().trimmed().isEmpty())
            co_return false;
        const rec::Json list = rec::parse(stored.toString());
        if (!list.is_array())
            co_return false;
        for (const rec::Json& element : list)
            if (element.is_object() && payloadMatches(element, salesId, reference))
                co_return true;
    } catch (const std::exception&) {
    }
    co_return false;
}

QCoro::Task<bool> CashSaleQueue::existsInQueue(QString salesId, QString reference)
{
    try {
        // The rows are re-read from storage first, so the answer does not rest on what the holder
        // had in memory.
        co_await m_holder.refreshFromStorage();
        for (const rec::Json& record : m_holder.state())
            if (payloadMatches(record, salesId, reference))
                co_return true;
    } catch (const std::exception&) {
    }
    co_return false;
}

// False means the store was not confirmed within the limit or threw; it does not prove that the
// queue lacks the row.
QCoro::Task<bool> CashSaleQueue::attempt(rec::Json record, bool waitForPersist, std::chrono::milliseconds limit)
{
    try {
        // Everything is passed as a parameter because a coroutine keeps its parameters in its own
        // frame, while captures would live in the lambda object, which ends with this function.
        auto store = [](PosOfflineCashSaleCubit& holder, rec::Json row, bool wait) -> QCoro::Task<bool> {
            co_await holder.addToList(std::move(row), wait);
            co_return true;
        };
        const std::optional<bool> done = co_await withTimeLimit(store(m_holder, std::move(record), waitForPersist),
                                                                limit, m_clock);
        // No value means the limit ran out before the store finished.
        co_return done.value_or(false);
    } catch (const std::exception& error) {
        qWarning().noquote() << "[OfflineQueue] queue store failed:" << error.what();
        // Once set, the flag survives a later failure of another kind, so the final exception
        // still tells of the full disk.
        m_diskFull = m_diskFull || isDiskFull(error);
        co_return false;
    }
}

QCoro::Task<TransactionResponseModel> CashSaleQueue::enqueueCashOffline(CreateTransactionModel request,
                                                                        DirectPaymentModel payment, double shownTotal)
{
    const QString salesId = newTimeUuid();
    const QString reference = _generateUniqueOfflineReference8(m_holder.state());
    rec::Json record = buildRecord(request, payment, salesId, reference, QDateTime::currentDateTime());
    // What the seller was shown: the backend's record of the sale is held to it once uploaded,
    // also after a restart.
    record[QueuedSaleShown::totalKey] = shownTotal;

    // This attempt waits for the row to be persisted, so its true needs no reading back. The
    // record is passed as a copy because the later places may need it.
    bool stored = co_await attempt(record, true, firstAttemptLimit);
    if (!stored) {
        co_await _backupOfflineSaleLegacy(record);
        stored = co_await existsInLegacy(salesId, reference);
    }
    if (!stored) {
        // The result is ignored and the re-read queue decides. The id and reference are the same
        // in every attempt, so a row from the first one that landed late is recognised too.
        co_await attempt(record, false, secondAttemptLimit);
        stored = co_await existsInQueue(salesId, reference);
    }
    if (!stored)
        throw OfflinePersistFailed(m_diskFull);

    auto refresh = [](PosOfflineCashSaleCubit& holder) -> QCoro::Task<bool> {
        co_await holder.refreshFromStorage();
        co_return true;
    };
    // This only brings the holder's rows up to date. The sale is already kept, so a failure or
    // timeout here must not reach the seller as a failed sale, which might then be rung up twice.
    try {
        co_await withTimeLimit(refresh(m_holder), refreshLimit, m_clock);
    } catch (const std::exception&) {
    }
    co_return localAnswer(salesId, reference);
}
