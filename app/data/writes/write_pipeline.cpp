#include "app/data/writes/write_pipeline.h"

#include "app/data/requests/sale_requests.h"
#include "app/data/sqlite/sqlite_statement.h"
#include "app/data/writes/backend_clock.h"
#include "app/utils/app_log.h"

#include <QPointer>

#include <qcoro/qcorofuture.h>

#include <exception>
#include <memory>
#include <utility>

namespace {

using rec::Json;

// The backend dates a write at or after the moment it arrives; its clock's earliest reading just
// before the send, less a second for the "Date" header's own rounding, is where a look-up starts.
constexpr qint64 kBackendSinceMarginMs = 1000;

WriteResult resultOf(WriteResult::Outcome outcome)
{
    WriteResult result;
    result.outcome = outcome;
    return result;
}

} // namespace

WritePipeline& WritePipeline::instance()
{
    static WritePipeline* pipeline =
        new WritePipeline(UnsettledWrites::instance(), UnsettledWriteChecker::instance(), Clock::system());
    return *pipeline;
}

WritePipeline::WritePipeline(UnsettledWrites& record, UnsettledWriteChecker& checker, Clock& clock, QObject* parent)
    : QObject(parent), m_record(record), m_checker(checker), m_clock(clock)
{
    // The shop's taxes: a short list every shop has, whose reply tells the backend's clock.
    m_clockRead = []() -> QCoro::Task<> { co_await SaleRequests::getTaxes(); };
}

QCoro::Task<std::optional<Json>> WritePipeline::evidenceFor(const WriteKind& kind, Json identity)
{
    if (kind.datedByBackend) {
        std::optional<QDateTime> since = BackendClock::earliestNow();
        if (!since && m_clockRead) {
            co_await m_clockRead();
            since = BackendClock::earliestNow();
        }
        if (since)
            identity["backendSince"] = rec::toStd(since->addMSecs(-kBackendSinceMarginMs).toString(Qt::ISODateWithMs));
        else
            identity.erase("backendSince"); // the backend tells no time: only what it holds tells
    }
    if (kind.readBefore) {
        std::optional<Json> before;
        try {
            before = co_await kind.readBefore(identity);
        } catch (const std::exception& error) {
            qCWarning(appLog) << "What tells a write could not be read before it:" << kind.name << error.what();
        }
        if (!before)
            co_return std::nullopt;
        identity["before"] = std::move(*before);
    }
    co_return identity;
}

QCoro::Task<WriteResult> WritePipeline::sendThrough(WriteSender send, WriteOrder order)
{
    if (send)
        co_return co_await send(std::move(order));
    co_return co_await instance().send(std::move(order));
}

QCoro::Task<WriteResult> WritePipeline::send(WriteOrder order)
{
    const WriteKind* kind = WriteKinds::find(order.kind);
    if (!kind) {
        // A programming error: an undeclared kind is never sent, since nothing could look it up.
        qCCritical(appLog) << "A write of an undeclared kind was not sent:" << order.kind;
        WriteResult refused = resultOf(WriteResult::Outcome::notSent);
        co_return refused;
    }
    if (!order.alongside) {
        if (std::optional<UnsettledWrite> earlier = m_record.on(order.target)) {
            WriteResult held = resultOf(WriteResult::Outcome::held);
            held.write = std::move(earlier);
            co_return held;
        }
    }
    std::optional<Json> identity = co_await evidenceFor(*kind, order.identity);
    if (!identity) {
        WriteResult unreachable = resultOf(WriteResult::Outcome::notSent);
        co_return unreachable;
    }
    std::optional<qint64> entry;
    try {
        entry = m_record.enter(order.kind, order.target, *identity, order.alongside);
    } catch (const std::exception& error) {
        qCWarning(appLog) << "A write could not be kept on this device; it was not sent:" << order.kind << error.what();
        WriteResult notKept = resultOf(WriteResult::Outcome::notRecorded);
        notKept.reason = QString::fromUtf8(error.what());
        notKept.diskFull = isDiskFull(error);
        co_return notKept;
    }
    if (!entry) {
        // Another write on the target was entered while the evidence was read.
        WriteResult held = resultOf(WriteResult::Outcome::held);
        held.write = m_record.on(order.target);
        co_return held;
    }
    const qint64 id = *entry;
    // The entry on disk before the request leaves (synced off the UI thread). A write that left
    // the record meanwhile (nothing but a test's fresh start takes one in flight out) is not sent:
    // nothing could look it up.
    co_await m_record.durable();
    if (!m_record.find(id)) {
        WriteResult notKept = resultOf(WriteResult::Outcome::notSent);
        co_return notKept;
    }
    SentWrite sent = SentWrite::unknown();
    try {
        sent = co_await order.send(*identity);
    } catch (const std::exception& error) {
        qCWarning(appLog) << "A write's request failed:" << order.kind << error.what();
    }
    WriteResult result;
    switch (sent.verdict) {
    case SentWrite::Verdict::done:
        result.outcome = WriteResult::Outcome::done;
        result.record = sent.record;
        WriteKinds::claim(m_record, order.kind, sent.record);
        m_record.settle(id, WriteOutcome::done, sent.record);
        co_return result;
    case SentWrite::Verdict::refused:
        result.outcome = WriteResult::Outcome::refused;
        result.reason = sent.reason;
        m_record.settle(id, WriteOutcome::notDone);
        co_return result;
    case SentWrite::Verdict::notSent:
        result.outcome = WriteResult::Outcome::notSent;
        m_record.settle(id, WriteOutcome::notDone);
        co_return result;
    case SentWrite::Verdict::unknown:
        break;
    }
    // From here the write may be settled by anyone (the checker's look-up, the merchant): its
    // outcome is caught as it settles.
    auto settledAs = std::make_shared<std::optional<std::pair<WriteOutcome, Json>>>();
    auto settledWrite = std::make_shared<std::optional<UnsettledWrite>>();
    const QMetaObject::Connection watch =
        connect(&m_record, &UnsettledWrites::settled, this,
                [id, settledAs, settledWrite](const UnsettledWrite& write, WriteOutcome outcome, const Json& record) {
                    if (write.id == id) {
                        *settledAs = std::make_pair(outcome, record);
                        *settledWrite = write;
                    }
                });
    m_record.markUnknown(id);
    QPointer<WritePipeline> self(this);
    if (order.lookUpAtOnce) {
        for (const std::chrono::milliseconds pause : UnsettledWriteChecker::prompt()) {
            if (pause.count() > 0)
                co_await m_clock.sleep(pause);
            if (!self || *settledAs)
                break;
            co_await m_checker.checkNow(id);
            if (!self || *settledAs)
                break;
        }
    }
    if (!self) {
        WriteResult gone = resultOf(WriteResult::Outcome::unknown);
        co_return gone;
    }
    disconnect(watch);
    if (*settledAs) {
        const auto& [outcome, record] = **settledAs;
        result.outcome = outcome == WriteOutcome::done ? WriteResult::Outcome::done : WriteResult::Outcome::notDone;
        result.record = record;
        result.foundByLookUp = true;
        result.write = *settledWrite;
        co_return result;
    }
    result.outcome = WriteResult::Outcome::unknown;
    result.write = m_record.find(id);
    co_return result;
}
