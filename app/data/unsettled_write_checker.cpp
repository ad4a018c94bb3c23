/*
 * Follows writes whose outcome is unknown, with one coroutine loop per write that sleeps, looks
 * the write up and ends when it settles, is in flight again or is past its settle time. Loops and
 * direct callers both go through checkNow, which asks the look-up registered for the kind and lets
 * the record judge the answer. Look-ups must therefore be set before loops reach them. A
 * generation number, raised by stop, tells sleeping loops that their session is over.
 */
#include "app/data/unsettled_write_checker.h"

#include "app/utils/app_log.h"
#include "app/utils/now_source.h"
#include "app/utils/unawaited.h"

#include <algorithm>
#include <exception>

using namespace std::chrono_literals;

namespace {

// A look-up answered a second after the settle time, so that it is the one that may settle the
// write as not done.
constexpr std::chrono::milliseconds kPastDeadline = 1s;

} // namespace

UnsettledWriteChecker& UnsettledWriteChecker::instance()
{
    // Never deleted, and the look-ups are registered before a caller first gets it.
    static UnsettledWriteChecker* checker = [] {
        auto* made = new UnsettledWriteChecker(UnsettledWrites::instance(), Clock::system());
        registerUnsettledWriteLookUps(*made);
        return made;
    }();
    return *checker;
}

UnsettledWriteChecker::UnsettledWriteChecker(UnsettledWrites& record, Clock& clock, QObject* parent)
    : QObject(parent), m_record(record), m_clock(clock)
{
    // A write whose request ended without an answer that tells is followed from then on.
    connect(&m_record, &UnsettledWrites::changed, this, [this](const QString& target) {
        if (!m_started)
            return;
        if (const std::optional<UnsettledWrite> write = m_record.on(target); write && !write->inFlight)
            follow(write->id);
    });
}

std::vector<std::chrono::milliseconds> UnsettledWriteChecker::pauses()
{
    return {5s, 10s, 20s, 40s, 60s};
}

void UnsettledWriteChecker::setLookUp(const QString& kind, LookUp lookUp)
{
    m_lookUps.insert(kind, std::move(lookUp));
}

void UnsettledWriteChecker::start()
{
    if (m_started)
        return;
    m_started = true;
    for (const UnsettledWrite& write : m_record.all()) {
        if (!write.inFlight)
            follow(write.id);
    }
}

void UnsettledWriteChecker::stop()
{
    m_started = false;
    // Sleeping loops are not cancelled: each compares its own number with this one on waking and
    // leaves. As m_followed is emptied too, a start right after can follow the same writes without
    // waiting for them.
    ++m_generation;
    m_followed.clear();
}

void UnsettledWriteChecker::follow(qint64 id)
{
    if (m_followed.contains(id))
        return;
    m_followed.insert(id);
    unawaited(followLoop(id, m_generation));
}

QCoro::Task<> UnsettledWriteChecker::followLoop(qint64 id, int generation)
{
    const std::vector<std::chrono::milliseconds> waits = pauses();
    std::size_t step = 0;
    while (true) {
        const std::optional<UnsettledWrite> write = m_record.find(id);
        if (!write || write->inFlight)
            break;
        // The last pause repeats: step 2 gives 20 s, step 4 and later 60 s.
        std::chrono::milliseconds pause = waits[std::min(step, waits.size() - 1)];
        ++step;
        const std::chrono::milliseconds toDeadline{
            currentLocalDateTime().toUTC().msecsTo(m_record.settleDeadline(*write)) + kPastDeadline.count()};
        // Shortens the sleep to end just past the settle time: with 8 s left, toDeadline is 9 s
        // and replaces a pause of 20 s. Once it is negative the normal pause stands.
        if (toDeadline > 0ms && toDeadline < pause)
            pause = toDeadline;
        co_await m_clock.sleep(pause);
        if (generation != m_generation)
            co_return; // stopped meanwhile: the next start follows it again
        if (co_await checkNow(id) != WriteOutcome::unknown)
            break;
        // Past its settle time a write whose look-up cannot tell is left to the merchant (and to
        // the next session's first look-up), not asked about every minute for ever.
        const std::optional<UnsettledWrite> after = m_record.find(id);
        if (after && m_record.isPastSettleTime(*after))
            break;
    }
    // A loop of an older generation must not remove the id, which a newer loop may hold by now.
    if (generation == m_generation)
        m_followed.remove(id);
}

QCoro::Task<WriteOutcome> UnsettledWriteChecker::checkNow(qint64 id)
{
    const std::optional<UnsettledWrite> write = m_record.find(id);
    if (!write)
        co_return WriteOutcome::unknown;
    if (write->inFlight || m_checking.contains(id))
        co_return WriteOutcome::unknown;
    const auto lookUp = m_lookUps.constFind(write->kind);
    if (lookUp == m_lookUps.cend()) {
        qCWarning(appLog) << "No look-up for the unsettled write kind" << write->kind;
        co_return WriteOutcome::unknown;
    }
    // A copy, since setLookUp may change the hash during the await, and a coroutine lambda needs
    // its closure alive until it ends.
    const LookUp ask = *lookUp;
    m_checking.insert(id);
    // Stays the answer when the look-up throws, so the record still judges.
    WriteLookUp<rec::Json> answer = WriteLookUp<rec::Json>::noAnswer();
    try {
        answer = co_await ask(*write);
    } catch (const std::exception& error) {
        qCWarning(appLog) << "The look-up of an unsettled write failed:" << write->kind << error.what();
    }
    m_checking.remove(id);
    const WriteOutcome outcome = m_record.judge(id, answer.outcome, answer.record.value_or(rec::Json()));
    if (outcome != WriteOutcome::unknown)
        emit settledByLookUp(*write, outcome);
    co_return outcome;
}
