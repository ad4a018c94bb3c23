#pragma once

#include "app/data/models/auth/result_model.h"

#include <QObject>

#include <optional>

// The owner of the signed-in session record, the one place where it is replaced (read it through
// signedInRecord()), and of the scope that every request belongs to. A sign-in (of any user, to any shop), a session restored at start and
// a sign-out begin a new scope: a reply to a request sent in an earlier scope is dropped by the
// request frame (a 401 included), so that nothing the previous user asked for reaches the next
// one. A change of the same session (refreshed rights, the automatic-register flag) keeps the
// scope. Whoever shows what the record holds (the rights, the flag) follows recordChanged.
class SignedInSession : public QObject {
    Q_OBJECT
public:
    static SignedInSession& instance();

    // The scope requests sent now belong to.
    quint64 scope() const { return m_scope; }
    // The signed-in session's record; none when signed out.
    const std::optional<ResultModel>& record() const { return m_record; }

    // The record of a sign-in or of a session restored (none: signed out) becomes the record;
    // anything but the same session (same token and user) begins a new scope.
    void replace(std::optional<ResultModel> record);
    // The same session with other rights, modules or flags (made with copyWith) becomes
    // the record; nothing happens when no one is signed in or it is another session.
    void update(const ResultModel& record);

signals:
    // A new scope began: what the previous session knew is not the next one's.
    void scopeChanged();
    // The record was replaced or changed.
    void recordChanged();

private:
    SignedInSession() = default;

    quint64 m_scope = 0;
    std::optional<ResultModel> m_record;
};

// The signed-in session's record (SignedInSession's), none when signed out.
inline const std::optional<ResultModel>& signedInRecord()
{
    return SignedInSession::instance().record();
}
