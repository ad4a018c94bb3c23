#include "app/presentation/state/account_balance_holder.h"

#include "app/data/requests/api_requests.h"
#include "app/data/signed_in_session.h"
#include "app/presentation/state/session_read_run.h"
#include "app/utils/unawaited.h"

#include <qcoro/qcorofuture.h>

AccountBalanceHolder& AccountBalanceHolder::instance()
{
    static AccountBalanceHolder* holder = new AccountBalanceHolder; // lives as long as the process
    return *holder;
}

AccountBalanceHolder::AccountBalanceHolder()
{
    // The next session never sees this one's wallet.
    connect(&SignedInSession::instance(), &SignedInSession::scopeChanged, this, &AccountBalanceHolder::clear);
}

void AccountBalanceHolder::clear()
{
    m_balance.reset();
    // A read under way is the ended session's: it lands nowhere, and the next session reads on its own.
    m_reading.reset();
    m_unchecked = false;
    m_lastReadFailed = false;
    emit changed();
}

QCoro::Task<std::optional<rec::Number>> AccountBalanceHolder::refresh()
{
    const quint64 scope = SignedInSession::instance().scope();
    bool begun = false;
    const std::shared_ptr<SessionReadRun> reading = SessionReadRun::ofThisSession(m_reading, begun);
    if (begun) {
        emit changed();
        unawaited(readUntilNoneIsAsked(reading));
    } else {
        // The read under way may have been answered before what this refresh is about.
        reading->again = true;
    }
    QFuture<void> ended = reading->ended();
    co_await ended;
    std::optional<rec::Number> figure;
    if (!m_lastReadFailed && SignedInSession::instance().scope() == scope)
        figure = m_balance;
    co_return figure;
}

QCoro::Task<> AccountBalanceHolder::readUntilNoneIsAsked(std::shared_ptr<SessionReadRun> reading)
{
    do {
        reading->again = false;
        const std::optional<rec::Number> read = co_await ApiRequests::accountBalanceRequest();
        // A read of an ended session lands nowhere (its reply is dropped on the way).
        if (m_reading != reading)
            break;
        m_lastReadFailed = !read;
        if (read)
            m_balance = read;
    } while (reading->again);
    if (m_reading == reading) {
        m_reading.reset();
        m_unchecked = m_lastReadFailed;
        emit changed();
    }
    reading->finish();
}
