/*
 * Swaps the signed-in record and tells its followers, moving the scope counter on first when the
 * session is another one.
 */
#include "app/data/signed_in_session.h"

SignedInSession& SignedInSession::instance()
{
    static SignedInSession* session = new SignedInSession; // lives as long as the process
    return *session;
}

void SignedInSession::replace(std::optional<ResultModel> record)
{
    // Compared before the old record is overwritten. Signing out when already signed out is not
    // "same" either, so it too begins a new scope.
    const bool same = record && m_record && record->isSameSessionAs(*m_record);
    m_record = std::move(record);
    if (!same) {
        ++m_scope;
        emit scopeChanged();
    }
    emit recordChanged();
}

void SignedInSession::update(const ResultModel& record)
{
    if (!m_record || !record.isSameSessionAs(*m_record))
        return;
    m_record = record;
    emit recordChanged();
}
