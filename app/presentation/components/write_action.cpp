#include "app/presentation/components/write_action.h"

#include "app/data/writes/write_notices.h"
#include "app/presentation/components/busy_button.h"
#include "app/presentation/components/custom_button.h"
#include "app/presentation/components/snack_bar.h"
#include "app/presentation/components/unsettled_write_prompts.h"
#include "app/presentation/navigation/navigator.h"
#include "app/utils/app_log.h"
#include "app/utils/now_source.h"
#include "app/utils/unawaited.h"

#include <QAbstractButton>
#include <QLabel>
#include <QTimer>

#include <algorithm>
#include <exception>
#include <limits>

namespace {

// The held notice changes once the settle time has passed: the action is redrawn a moment after.
constexpr qint64 kPastDeadlineMs = 1000;

WriteResult heldResult(std::optional<UnsettledWrite> earlier)
{
    WriteResult held;
    held.outcome = WriteResult::Outcome::held;
    held.write = std::move(earlier);
    return held;
}

// A write through the action when it is still there; else (its form went before the write was
// sent) straight through the pipeline, without a form to follow it.
QCoro::Task<WriteResult> sendThrough(QPointer<WriteAction> action, WritePipeline* pipeline, WriteOrder order)
{
    if (action)
        co_return co_await action->send(std::move(order));
    co_return co_await (pipeline ? *pipeline : WritePipeline::instance()).send(std::move(order));
}

} // namespace

WriteAction::WriteAction(QWidget* form, AfterDone afterDone, WritePipeline* pipeline, QObject* owner)
    : QObject(owner ? owner : form)
    , m_form(form)
    , m_afterDone(afterDone)
    , m_pipeline(pipeline)
    , m_follower(new WriteFollower(this, [this](const QString& target) { return follows(target); },
                                   pipeline ? &pipeline->record() : nullptr))
    , m_deadline(new QTimer(this))
{
    m_deadline->setSingleShot(true);
    connect(m_deadline, &QTimer::timeout, this, &WriteAction::refresh);
    connect(m_follower, &WriteFollower::changed, this, [this](const QString& target) {
        if (target == m_target || m_family)
            refresh();
    });
    connect(m_follower, &WriteFollower::settled, this, &WriteAction::onSettled);
}

WritePipeline& WriteAction::pipeline() const
{
    return m_pipeline ? *m_pipeline : WritePipeline::instance();
}

bool WriteAction::follows(const QString& target) const
{
    return (!m_target.isEmpty() && target == m_target) || (m_family && m_family(target))
        || std::find(m_madeUnknown.cbegin(), m_madeUnknown.cend(), target) != m_madeUnknown.cend();
}

void WriteAction::bindButton(BusyButton* button, std::function<bool()> ready)
{
    m_busyButton = button;
    m_button = button ? button->button() : nullptr;
    m_ready = std::move(ready);
    refresh();
}

void WriteAction::bindButton(QAbstractButton* button, std::function<bool()> ready)
{
    m_busyButton = nullptr;
    m_button = button;
    m_ready = std::move(ready);
    refresh();
}

void WriteAction::setNoticeLabel(QLabel* label)
{
    m_notice = label;
    refresh();
}

void WriteAction::setDoneText(const QString& text)
{
    m_doneText = [text](const WriteResult&) { return text; };
}

void WriteAction::followTargets(WriteFollower::Follows follows)
{
    m_family = std::move(follows);
    refresh();
}

void WriteAction::setTarget(const QString& target)
{
    if (target == m_target)
        return;
    m_target = target;
    m_ownUnknown.reset();
    refresh();
}

std::optional<UnsettledWrite> WriteAction::heldOn(const QString& target) const
{
    try {
        return m_follower->on(target);
    } catch (const std::exception& error) {
        qCWarning(appLog) << "The record of unsettled writes cannot be read:" << error.what();
        return std::nullopt;
    }
}

bool WriteAction::mayPressOn(const QString& target) const
{
    if (isSending(target))
        return false;
    const std::optional<UnsettledWrite> held = heldOn(target);
    // Past its settle time a write nothing could tell holds nothing back: a press asks first.
    return !held || (!held->inFlight && record() && record()->isPastSettleTime(*held));
}

bool WriteAction::pressChecks() const
{
    const std::optional<UnsettledWrite> held = heldBy();
    return m_offersCheck && held && !held->inFlight && !isSending();
}

void WriteAction::offerCheckWhileHeld(const QString& checkText, const QString& pressText)
{
    m_offersCheck = true;
    m_checkText = checkText;
    m_pressText = pressText;
    refresh();
}

QString WriteAction::noticeOf(const UnsettledWrite& write) const
{
    if (!record())
        return QString();
    if (m_ownUnknown && *m_ownUnknown == write.id)
        return checkingWriteNotice(write, *record());
    return unsettledWriteNotice(write, *record());
}

QString WriteAction::pressNotice(const UnsettledWrite& write) const
{
    return record() ? unsettledWriteNotice(write, *record()) : QString();
}

QString WriteAction::notice() const
{
    const std::optional<UnsettledWrite> held = heldBy();
    return held ? noticeOf(*held) : QString();
}

void WriteAction::armDeadline(const std::optional<UnsettledWrite>& held)
{
    m_deadline->stop();
    if (!held || !record() || held->inFlight || record()->isPastSettleTime(*held))
        return;
    const qint64 wait = currentLocalDateTime().toUTC().msecsTo(record()->settleDeadline(*held)) + kPastDeadlineMs;
    m_deadline->start(int(std::clamp<qint64>(wait, 0, std::numeric_limits<int>::max())));
}

void WriteAction::refresh()
{
    const std::optional<UnsettledWrite> held = heldBy();
    const bool sending = isSending();
    const bool checks = pressChecks();
    const bool offered = (!m_ready || m_ready()) && (mayPress() || checks);
    if (m_busyButton)
        m_busyButton->setBusy(sending);
    if (m_button) {
        m_button->setEnabled(offered);
        if (!m_checkText.isEmpty())
            m_button->setText(held ? m_checkText : m_pressText);
    }
    if (m_notice) {
        m_notice->setVisible(held.has_value() && !sending);
        if (held)
            m_notice->setText(noticeOf(*held));
    }
    armDeadline(held);
    emit changed();
}

QString WriteAction::resultText(const WriteResult& result, const QString& kind) const
{
    if (result.outcome == WriteResult::Outcome::refused && result.reason.trimmed().isEmpty() && !m_refusedText.isEmpty())
        return m_refusedText;
    return writeResultText(result, kind, QString());
}

void WriteAction::tell(const QString& text, MessageKind kind) const
{
    if (text.isEmpty())
        return;
    if (m_tell) {
        m_tell(text, kind);
        return;
    }
    if (m_form)
        snackBar(m_form, text, messageOptions(kind));
}

QCoro::Task<WriteResult> WriteAction::send(WriteOrder order)
{
    QPointer<WriteAction> self(this);
    const QString target = order.target;
    const QString kind = order.kind;
    const rec::Json sentIdentity = order.identity;
    if (!m_family)
        setTarget(target);
    if (isSending(target))
        co_return heldResult(std::nullopt);
    if (const std::optional<UnsettledWrite> earlier = order.alongside ? std::nullopt : heldOn(target)) {
        const bool released = co_await releaseEarlier(*earlier);
        if (!self || !released)
            co_return heldResult(self ? heldOn(target) : earlier);
    }
    m_sending.insert(target);
    m_ownUnknown.reset();
    refresh();
    // A form closed while its write is sent may still have the outcome told, beneath it.
    const Tell tellAfterGone = m_tellsResults ? m_tellAfterGone : Tell();
    const QString refusedText = m_refusedText;
    const WriteResult result = co_await pipeline().send(std::move(order));
    if (!self) {
        if (tellAfterGone && !result.isDone()) {
            const bool wordless = result.outcome == WriteResult::Outcome::refused && result.reason.trimmed().isEmpty();
            tellAfterGone(wordless && !refusedText.isEmpty() ? refusedText : writeResultText(result, kind, QString()),
                          result.nothingMoved() ? MessageKind::failure : MessageKind::standard);
        }
        co_return result;
    }
    m_sending.remove(target);
    switch (result.outcome) {
    case WriteResult::Outcome::done: {
        if (m_tellsResults)
            tell(m_doneText ? m_doneText(result) : QString(), MessageKind::success);
        UnsettledWrite write = result.write.value_or(UnsettledWrite());
        write.target = target;
        write.kind = kind;
        if (!result.write)
            write.identity = sentIdentity;
        if (m_followUp) {
            // Found by this send's own look-up: what the record kept to follow it is shown now.
            if (result.foundByLookUp && result.write)
                takeFollowUp(result.write->id);
            m_followUp(result.record, write);
        }
        if (!self)
            co_return result;
        if (target == m_target)
            endForm();
        break;
    }
    case WriteResult::Outcome::unknown:
        if (result.write) {
            m_ownUnknown = result.write->id;
            m_madeUnknown.insert(result.write->id, target);
        }
        if (m_tellsResults)
            tell(resultText(result, kind), MessageKind::standard);
        break;
    default:
        // Refused (the backend's words), nothing sent, known not done, not kept on the device, or
        // held by a write entered meanwhile: the action is given back, or held, with the reason.
        if (m_tellsResults)
            tell(resultText(result, kind), MessageKind::failure);
        break;
    }
    if (!self)
        co_return result;
    refresh();
    emit finished(result);
    co_return result;
}

WriteSender WriteAction::sender()
{
    QPointer<WriteAction> self(this);
    WritePipeline* pipeline = m_pipeline;
    return [self, pipeline](WriteOrder order) { return sendThrough(self, pipeline, std::move(order)); };
}

QCoro::Task<bool> WriteAction::checkHeld(QString target)
{
    if (target.isEmpty())
        target = m_target;
    const std::optional<UnsettledWrite> held = heldOn(target);
    if (!held)
        co_return true;
    if (isSending(target))
        co_return false;
    co_return co_await releaseEarlier(*held);
}

QCoro::Task<WriteOutcome> WriteAction::lookUpHeld(QString target)
{
    QPointer<WriteAction> self(this);
    const std::optional<UnsettledWrite> held = heldOn(target);
    if (!held)
        co_return WriteOutcome::notDone;
    if (held->inFlight) {
        tell(pressNotice(*held), MessageKind::failure);
        co_return WriteOutcome::unknown;
    }
    const WriteOutcome outcome = (co_await pipeline().checker().checkNow(held->id)).outcome;
    if (!self)
        co_return WriteOutcome::unknown;
    // Done or not done: told by whoever follows the write.
    if (outcome == WriteOutcome::unknown) {
        if (const std::optional<UnsettledWrite> still = heldOn(target))
            tell(pressNotice(*still), MessageKind::failure);
    }
    co_return outcome;
}

QCoro::Task<bool> WriteAction::releaseEarlier(UnsettledWrite earlier)
{
    QPointer<WriteAction> self(this);
    const QString target = earlier.target;
    if (earlier.inFlight || !record() || !record()->isPastSettleTime(earlier)) {
        // It may have been recorded: nothing is sent; it is looked up at once instead.
        tell(pressNotice(earlier), MessageKind::failure);
        if (!earlier.inFlight)
            unawaited(checkPressed(earlier));
        co_return false;
    }
    // Past its settle time: looked up once more, then the merchant says whether it was recorded,
    // the safe answer being the default. Whatever settles it meanwhile is told by whoever did.
    m_asking.insert(target);
    refresh();
    WriteOutcome lookedUp = co_await checkPressed(earlier);
    if (!self)
        co_return false;
    // A look-up that was already running when the settle time passed may have joined it: one more,
    // begun past the settle time, is the one that may take the write as not recorded.
    if (const std::optional<UnsettledWrite> still = heldOn(target); lookedUp == WriteOutcome::unknown && still && still->id == earlier.id) {
        lookedUp = co_await checkPressed(*still);
        if (!self)
            co_return false;
    }
    // Known not done past its settle time: the write may go, unless the press only offered to
    // check it (it is told, and the next press sends). Found done: nothing is sent.
    bool released = lookedUp == WriteOutcome::notDone && !m_offersCheck;
    if (const std::optional<UnsettledWrite> still = heldOn(target); still && still->id == earlier.id)
        released = co_await releaseUndecidedEarlierWrite(m_form, *still);
    if (!self)
        co_return false;
    m_asking.remove(target);
    refresh();
    co_return released && !heldOn(target);
}

QCoro::Task<WriteOutcome> WriteAction::checkPressed(UnsettledWrite write)
{
    QPointer<WriteAction> self(this);
    const WriteLookUp<rec::Json> found = co_await pipeline().checker().checkNow(write.id);
    if (!self || !m_tellsResults)
        co_return found.outcome;
    // What the look-up this form's press asked for found is the form's to tell, last.
    if (found.outcome == WriteOutcome::done) {
        WriteResult result;
        result.outcome = WriteResult::Outcome::done;
        result.record = found.record.value_or(rec::Json());
        result.foundByLookUp = true;
        result.write = write;
        tell(m_doneText ? m_doneText(result) : QString(), MessageKind::success);
    } else if (found.outcome == WriteOutcome::notDone) {
        tell(settledWriteMessage(write, WriteOutcome::notDone), MessageKind::failure);
    }
    co_return found.outcome;
}

void WriteAction::takeFollowUp(qint64 writeId)
{
    if (!record())
        return;
    try {
        record()->followedUp(writeId);
    } catch (const std::exception& error) {
        qCWarning(appLog) << "A follow-up shown could not be taken out of the record:" << error.what();
    }
}

void WriteAction::onSettled(const UnsettledWrite& write, WriteOutcome outcome, const rec::Json& held)
{
    // The action's own send tells its own outcome when it comes back.
    if (m_sending.contains(write.target))
        return;
    if (m_ownUnknown && *m_ownUnknown == write.id)
        m_ownUnknown.reset();
    // A write this form made ends it once done, also when the form has moved to another target.
    const bool madeHere = m_madeUnknown.remove(write.id) > 0;
    QPointer<WriteAction> self(this);
    if (outcome == WriteOutcome::done && (write.target == m_target || madeHere)) {
        if (m_followUp && record()) {
            for (const UnsettledWrites::FollowUp& kept : record()->followUps()) {
                if (kept.id != write.id)
                    continue;
                try {
                    record()->followedUp(kept.id); // taken out before it is shown: once
                } catch (const std::exception& error) {
                    qCWarning(appLog) << "A follow-up could not be taken out of the record; it is not shown:" << error.what();
                    break;
                }
                showFollowUp(kept.record, write);
                break;
            }
        }
        if (!self)
            return;
        endForm();
    }
    if (!self)
        return;
    emit settled(write, outcome, held);
    if (self)
        refresh();
}

void WriteAction::showFollowUp(const rec::Json& held, const UnsettledWrite& write)
{
    if (m_followUp)
        m_followUp(held, write);
}

void WriteAction::endForm()
{
    switch (m_afterDone) {
    case AfterDone::clearForm:
        if (m_clear)
            m_clear();
        break;
    case AfterDone::closeForm:
        if (m_clear)
            m_clear();
        if (Navigator* navigator = m_form ? Navigator::of(m_form) : nullptr; navigator && navigator->holdsRoute(m_form))
            navigator->popRoute(m_form, m_closeResult);
        break;
    case AfterDone::keepForm:
        break;
    }
}
