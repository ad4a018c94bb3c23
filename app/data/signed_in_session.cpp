#include "app/data/signed_in_session.h"

#include "app/utils/globals.h"

SignedInSession& SignedInSession::instance()
{
    static SignedInSession* session = new SignedInSession; // lives as long as the process
    return *session;
}

void SignedInSession::replace(std::optional<ResultModel> record)
{
    const bool same = record && currentAuth && record->isSameSessionAs(*currentAuth);
    currentAuth = std::move(record);
    if (!same) {
        ++m_scope;
        emit scopeChanged();
    }
    emit recordChanged();
}

void SignedInSession::update(const ResultModel& record)
{
    if (!currentAuth || !record.isSameSessionAs(*currentAuth))
        return;
    currentAuth = record;
    emit recordChanged();
}
