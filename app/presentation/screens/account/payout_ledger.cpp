#include "app/presentation/screens/account/payout_ledger.h"

#include "app/data/writes/unsettled_write_checker.h"
#include "app/presentation/components/unsettled_write_prompts.h"
#include "app/presentation/components/write_follower.h"
#include "app/presentation/state/account_balance_holder.h"
#include "app/presentation/state/merchant_bloc.h"
#include "app/presentation/state/own_request.h"
#include "app/utils/app_log.h"
#include "app/utils/unawaited.h"

#include <QPointer>

#include <utility>

PayoutLedger& PayoutLedger::of(MerchantBloc& bloc)
{
    if (auto* made = bloc.findChild<PayoutLedger*>(QString(), Qt::FindDirectChildrenOnly))
        return *made;
    return *new PayoutLedger(bloc);
}

PayoutLedger::PayoutLedger(MerchantBloc& bloc) : QObject(&bloc), m_bloc(bloc), m_request(new OwnRequest(this))
{
    // Before any screen hears of the end: the payout's outcome goes to the record.
    connect(m_request, &OwnRequest::ended, this, &PayoutLedger::onEnded);
    // A payout an earlier look-up or run left unknown and found since has moved the balance (the
    // request's own end reads it once for its own).
    m_payouts = new WriteFollower(this, [](const QString& target) { return target == QLatin1String(PayoutAttempt::payoutTarget); });
    connect(m_payouts, &WriteFollower::settled, this, [this](const UnsettledWrite&, WriteOutcome outcome, const rec::Json&) {
        if (outcome == WriteOutcome::done && !m_request->isRunning())
            unawaited(AccountBalanceHolder::instance().refresh());
    });
}

std::optional<UnsettledWrite> PayoutLedger::unsettled()
{
    return unsettledWriteOn(QString::fromLatin1(PayoutAttempt::payoutTarget));
}

PayoutLedger::Sent PayoutLedger::send(const PayoutAttempt& attempt)
{
    if (m_request->isRunning() || unsettled())
        return Sent::unsettled;
    m_request->start(&m_bloc, RequestReversalEvent(attempt.amount, attempt.number));
    return Sent::sent;
}

void PayoutLedger::onEnded(const MerchantStatePtr& last)
{
    // Whatever its outcome, the payout may have moved the balance: read it again (once).
    unawaited(AccountBalanceHolder::instance().refresh());
    const auto* failed = stateAs<RequestReversalErrorState>(last);
    if (!failed)
        return; // filed: the record's settle event tells it
    if (!failed->data.unanswered) {
        // Refused (the backend's words), nothing sent, or held by an earlier payout.
        emit notFiled(failed->data.message);
        return;
    }
    // No answer that tells, and the pipeline's look-ups could not tell either: the record keeps it.
    if (const std::optional<UnsettledWrite> write = unsettled())
        emit stillUnknown(*write, failed->data.message);
}

void PayoutLedger::lookUpNow()
{
    if (const std::optional<UnsettledWrite> write = unsettled(); write && !write->inFlight && !m_lookingUp)
        unawaited(lookUp(write->id, QString()));
}

QCoro::Task<> PayoutLedger::lookUp(qint64 id, QString failure)
{
    m_lookingUp = true;
    QPointer<PayoutLedger> self(this);
    const WriteOutcome outcome = (co_await UnsettledWriteChecker::instance().checkNow(id)).outcome;
    if (!self)
        co_return;
    m_lookingUp = false;
    if (outcome != WriteOutcome::unknown)
        co_return; // the record told the screens
    if (const std::optional<UnsettledWrite> write = unsettled(); write && write->id == id)
        emit stillUnknown(*write, failure);
}
