#include "app/presentation/state/account_balance_holder.h"

#include "app/data/requests/api_requests.h"
#include "app/data/signed_in_session.h"

#include <qcoro/qcorosignal.h>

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
    m_unchecked = false;
    m_lastReadFailed = false;
    emit changed();
}

QCoro::Task<std::optional<rec::Number>> AccountBalanceHolder::refresh()
{
    const quint64 scope = SignedInSession::instance().scope();
    if (m_reading) {
        // The read under way may have been answered before what this refresh is about.
        m_readAgain = true;
        co_await qCoro(this, &AccountBalanceHolder::readEnded);
    } else {
        m_reading = true;
        emit changed();
        do {
            m_readAgain = false;
            const std::optional<rec::Number> read = co_await ApiRequests::accountBalanceRequest();
            // A read of an ended session lands nowhere (its reply is dropped on the way).
            if (SignedInSession::instance().scope() == scope) {
                m_lastReadFailed = !read;
                if (read)
                    m_balance = read;
            }
        } while (m_readAgain);
        m_reading = false;
        if (SignedInSession::instance().scope() == scope)
            m_unchecked = m_lastReadFailed;
        emit changed();
        emit readEnded();
    }
    std::optional<rec::Number> figure;
    if (!m_lastReadFailed && SignedInSession::instance().scope() == scope)
        figure = m_balance;
    co_return figure;
}
