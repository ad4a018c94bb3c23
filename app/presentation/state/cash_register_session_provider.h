#pragma once

#include "app/data/models/pos/cash_register_session_model.h"
#include "app/data/models/record.h"
#include "app/data/writes/write_outcome.h"
#include "app/utils/clock.h"

#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

// The terminal's current cash-register session as the backend reports it: the one register state
// of the application, which every screen that shows, opens or closes a session follows. Every
// operation announces changed() when it starts and when it ends, failures included, so that a
// screen showing progress can always finish it. Listeners that redraw with update() are repainted
// after the current paint, never inside it.
//
// A load that gets no answer that tells (no reply, a server error) keeps the last known session
// and marks it unchecked until a later answer tells. A load answers for the moment it was sent:
// when a session was opened or closed since (here or through takeSession), its answer is
// dropped. One load at a time: a load asked for while one runs is answered by that one.
class CashRegisterSessionProvider : public QObject {
    Q_OBJECT
public:
    // What is asked to open a session: the counted notes and coins (a JSON array of
    // {"denomination", "count"} integer maps, passed on unchanged), the device, the notes, the
    // opening amount in CFA francs, and the author of the opening.
    struct OpenRequest {
        rec::Json denominations = rec::Json::array();
        QString deviceId;
        std::optional<QString> notes;
        qint64 openingAmount = 0;
        QString createdBy;
    };

    // The backend operations the provider relies on; none of them is expected to throw, but a
    // throw is handled like no answer. The current session comes as a look-up: found, none
    // (absent) or no answer that tells (unknown). The opening and the closing tell their record
    // (found), a refusal (absent) or no answer (unknown).
    struct Backend {
        std::function<QCoro::Task<WriteLookUp<CashRegisterSessionModel>>()> getCurrentSession;
        std::function<QCoro::Task<WriteLookUp<CashRegisterSessionModel>>(OpenRequest)> openSession;
        std::function<QCoro::Task<WriteLookUp<CashRegisterSessionSummaryModel>>(double, std::optional<QString>)>
            closeSession;
    };

    explicit CashRegisterSessionProvider(Backend backend, QObject* parent = nullptr);
    // The holder the application creates once at its root (the third application-wide holder):
    // its first loadSession() is started at once and not awaited.
    static std::unique_ptr<CashRegisterSessionProvider> createApplicationHolder(Backend backend);

    // "last-name first-name" of the signed-in user when the record has both, else its device id;
    // throws std::runtime_error when no one is signed in.
    static QString openingAuthor();

    const std::optional<CashRegisterSessionModel>& currentSession() const { return m_currentSession; }
    // A session is open only when its status is exactly "Open".
    bool hasOpenSession() const;
    // Whether a loadSession() has not answered yet.
    bool isLoading() const { return m_loadsUnderWay > 0; }
    // Whether the backend could not tell the current session: since the last answer that told,
    // the last load got none (or none has told yet). currentSession() is the last known one.
    bool isUnchecked() const { return m_unchecked; }

    // Takes the backend's current session (none when the terminal has none); without an answer
    // that tells, the previous session stays and is unchecked ("Error loading session: " is
    // logged when the call throws). Asked for while a load runs, it sends nothing and returns at
    // once.
    QCoro::Task<> loadSession();
    // A session opened (the session) or closed (none) elsewhere, as the backend confirmed it,
    // becomes current; a load sent before it is dropped when it answers.
    void takeSession(std::optional<CashRegisterSessionModel> session);
    // Opens a session authored by the signed-in user ("last-name first-name", else the session
    // record's device id). The new session becomes current (found); when refused (absent, also
    // when no one is signed in and nothing is sent) or unanswered (unknown) the previous session
    // stays.
    QCoro::Task<WriteLookUp<CashRegisterSessionModel>> openSession(rec::Json denominations, QString deviceId,
                                                                   std::optional<QString> notes, qint64 openingAmount);
    // Closes the current session with the counted amount; absent at once, without any
    // announcement, when no session is loaded.
    QCoro::Task<WriteLookUp<CashRegisterSessionSummaryModel>> closeSession(double closingAmount,
                                                                           std::optional<QString> notes);

    // After an opening or a closing that gave nothing back, whose reply may have been lost: asks
    // the backend for the current session (again after each pause while it gets no answer) and
    // takes what it answers, none when it answers that there is none. Without an answer the
    // session stays as it was (unknown). Announces like loadSession.
    QCoro::Task<WriteLookUp<CashRegisterSessionModel>> recheckSession(Clock& clock);

signals:
    void changed();

private:
    // The request of the current session; takes its answer unless something newer was taken.
    QCoro::Task<> loadOnce();
    // The session as an open, a close or an answer newer than every load under way sets it.
    void setSession(std::optional<CashRegisterSessionModel> session);

    Backend m_backend;
    std::optional<CashRegisterSessionModel> m_currentSession;
    bool m_unchecked = true;
    int m_loadsUnderWay = 0;
    // Stamps in the order things happen: a load takes one when it is sent, a change of the
    // session (open, close, look-up, taken) one when it lands. A load's answer is taken only when
    // its stamp is newer than the last change taken.
    quint64 m_stamps = 0;
    quint64 m_lastTaken = 0;
};
