#include "app/presentation/state/account_balance_holder.h"

#include "app/data/requests/api_requests.h"
#include "app/utils/globals.h"

#include <qcoro/qcorosignal.h>

AccountBalanceHolder& AccountBalanceHolder::instance()
{
    static AccountBalanceHolder* holder = new AccountBalanceHolder; // lives as long as the process
    return *holder;
}

std::optional<rec::Number> AccountBalanceHolder::balance() const
{
    return accountBalance;
}

QCoro::Task<std::optional<rec::Number>> AccountBalanceHolder::refresh()
{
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
            m_lastReadFailed = !read;
        } while (m_readAgain);
        m_reading = false;
        m_unchecked = m_lastReadFailed;
        emit changed();
        emit readEnded();
    }
    std::optional<rec::Number> figure;
    if (!m_lastReadFailed)
        figure = accountBalance;
    co_return figure;
}
