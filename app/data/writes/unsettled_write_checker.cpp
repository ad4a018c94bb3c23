#include "app/data/writes/unsettled_write_checker.h"

#include "app/data/requests/backend_answers.h"
#include "app/data/writes/write_kinds.h"
#include "app/utils/app_log.h"
#include "app/utils/now_source.h"
#include "app/utils/unawaited.h"

#include <QPointer>

#include <qcoro/qcorosignal.h>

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
        for (const UnsettledWrite& write : m_record.all()) {
            if (write.target == target && !write.inFlight)
                follow(write.id);
        }
    });
    connect(&m_record, &UnsettledWrites::settled, this, [this](const UnsettledWrite& write, WriteOutcome outcome, const rec::Json&) {
        m_undecided.remove(write.id);
        // The merchant took what a look-up found for it as this write's: found, as by a look-up.
        if (outcome == WriteOutcome::done && write.lookAlike && !m_checking.contains(write.id))
            emit settledByLookUp(write, outcome);
    });
    // The backend answers again after an outage: every write waiting for it is looked up at once,
    // not at the end of its pause.
    connect(&BackendAnswers::instance(), &BackendAnswers::reachableAgain, this, [this] {
        if (!m_started)
            return;
        for (const UnsettledWrite& write : m_record.all()) {
            if (!write.inFlight && !m_checking.contains(write.id))
                unawaited(checkNow(write.id));
        }
    });
}

std::vector<std::chrono::milliseconds> UnsettledWriteChecker::pauses()
{
    return {5s, 10s, 20s, 40s, 60s};
}

std::vector<std::chrono::milliseconds> UnsettledWriteChecker::keptPauses()
{
    return {1min, 2min, 5min, 10min};
}

std::vector<std::chrono::milliseconds> UnsettledWriteChecker::prompt()
{
    return {0ms, 800ms, 2200ms};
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
    ++m_generation;
    m_followed.clear();
    m_undecided.clear();
}

std::vector<UnsettledWrite> UnsettledWriteChecker::undecidedWrites() const
{
    std::vector<UnsettledWrite> writes;
    for (const UnsettledWrite& write : m_record.all()) {
        if (m_undecided.contains(write.id))
            writes.push_back(write);
    }
    return writes;
}

void UnsettledWriteChecker::markUndecided(const UnsettledWrite& write)
{
    if (m_undecided.contains(write.id))
        return;
    m_undecided.insert(write.id);
    emit undecided(write);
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
    // A checker made for a while (a test's) may go while a loop waits.
    QPointer<UnsettledWriteChecker> self(this);
    const std::vector<std::chrono::milliseconds> waits = m_pauses;
    const std::vector<std::chrono::milliseconds> keptWaits = keptPauses();
    std::size_t step = 0;
    std::size_t keptStep = 0;
    while (true) {
        const std::optional<UnsettledWrite> write = m_record.find(id);
        if (!write || write->inFlight)
            break;
        std::chrono::milliseconds pause{};
        if (write->keptUndecided()) {
            // Taken as recorded by the merchant, but it leaves only on the backend's evidence:
            // looked up now and then, never asked about again.
            pause = keptWaits[std::min(keptStep, keptWaits.size() - 1)];
            ++keptStep;
        } else {
            pause = waits[std::min(step, waits.size() - 1)];
            ++step;
            // (A write past its settle time at a session's start is looked up after the first,
            // shortest pause.)
            const std::chrono::milliseconds toDeadline{
                currentLocalDateTime().toUTC().msecsTo(m_record.settleDeadline(*write)) + kPastDeadline.count()};
            if (!m_record.isPastSettleTime(*write) && toDeadline > 0ms && toDeadline < pause)
                pause = toDeadline;
        }
        co_await m_clock.sleep(pause);
        if (!self || generation != m_generation)
            co_return; // stopped meanwhile: the next start follows it again
        const WriteLookUp<rec::Json> answer = co_await checkNow(id);
        if (!self)
            co_return;
        if (answer.outcome != WriteOutcome::unknown)
            break;
        const std::optional<UnsettledWrite> after = m_record.find(id);
        if (!after)
            break;
        if (after->keptUndecided())
            continue;
        // Past its settle time a write whose look-up cannot tell is left to the merchant, not
        // asked about every minute for ever; so is one the backend holds a look-alike of that
        // nothing tells from another till's. Nothing is asked while the backend gives no reply
        // (its settle time does not even run while it cannot be reached): it is looked up again.
        if (answer.ambiguous || (m_record.isPastSettleTime(*after) && !BackendAnswers::instance().silent())) {
            markUndecided(*after);
            break;
        }
    }
    if (generation == m_generation)
        m_followed.remove(id);
}

QCoro::Task<WriteLookUp<rec::Json>> UnsettledWriteChecker::lookUpOnce(UnsettledWrite write)
{
    const auto lookUp = m_lookUps.constFind(write.kind);
    if (lookUp == m_lookUps.cend()) {
        qCWarning(appLog) << "No look-up for the unsettled write kind" << write.kind;
        co_return WriteLookUp<rec::Json>::noAnswer();
    }
    const LookUp ask = *lookUp;
    WriteLookUp<rec::Json> answer = WriteLookUp<rec::Json>::noAnswer();
    try {
        answer = co_await ask(write);
    } catch (const std::exception& error) {
        qCWarning(appLog) << "The look-up of an unsettled write failed:" << write.kind << error.what();
    }
    co_return answer;
}

QCoro::Task<WriteLookUp<rec::Json>> UnsettledWriteChecker::checkNow(qint64 id)
{
    const std::optional<UnsettledWrite> write = m_record.find(id);
    if (!write || write->inFlight)
        co_return WriteLookUp<rec::Json>::noAnswer();
    if (m_checking.contains(id)) {
        // Another look-up of it runs: its answer is this one's.
        while (m_checking.contains(id))
            co_await qCoro(this, &UnsettledWriteChecker::lookUpEnded);
        if (!m_record.find(id)) {
            WriteLookUp<rec::Json> joined = m_lastAnswer.value(id, WriteLookUp<rec::Json>::noAnswer());
            co_return joined;
        }
        co_return WriteLookUp<rec::Json>::noAnswer();
    }
    QPointer<UnsettledWriteChecker> self(this);
    m_checking.insert(id);
    const WriteLookUp<rec::Json> answer = co_await lookUpOnce(*write);
    if (!self)
        co_return WriteLookUp<rec::Json>::noAnswer();
    if (answer.outcome == WriteOutcome::done && answer.record && m_record.find(id)) {
        WriteKinds::claim(m_record, write->kind, *answer.record);
        // Kept before the write leaves the record: what follows it is shown once, also after a
        // restart, whichever screen is open when it is found.
        WriteKinds::keepFollowUp(m_record, *write, *answer.record);
    }
    if (answer.ambiguous && answer.record)
        m_record.noteLookAlike(id, *answer.record);
    const WriteOutcome outcome = m_record.find(id) ? m_record.judge(id, answer.outcome, answer.record.value_or(rec::Json()))
                                                   : WriteOutcome::unknown;
    WriteLookUp<rec::Json> judged{outcome, outcome == WriteOutcome::done ? answer.record : std::nullopt};
    judged.ambiguous = outcome == WriteOutcome::unknown && answer.ambiguous;
    m_lastAnswer.insert(id, judged);
    m_checking.remove(id);
    emit lookUpEnded(id);
    if (outcome != WriteOutcome::unknown)
        emit settledByLookUp(*write, outcome);
    co_return judged;
}
