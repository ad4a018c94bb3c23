#pragma once

#include "app/data/models/pos/cash_register_session_model.h"
#include "app/data/models/record.h"
#include "app/data/requests/write_outcome.h"
#include "app/utils/clock.h"

#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

// The terminal's current cash-register session as the backend reports it, shared by the screens
// that show, open and close it. Every operation announces changed() when it starts and when it
// ends, failures included, so that a screen showing progress can always finish it. Listeners
// that redraw with update() are repainted after the current paint, never inside it.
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
    // throw is handled like a failed answer (of an opening or a closing: like no answer). The
    // opening and the closing tell their record (found), a refusal (absent) or no answer (unknown).
    struct Backend {
        std::function<QCoro::Task<std::optional<CashRegisterSessionModel>>()> getCurrentSession;
        std::function<QCoro::Task<WriteLookUp<CashRegisterSessionModel>>(OpenRequest)> openSession;
        std::function<QCoro::Task<WriteLookUp<CashRegisterSessionSummaryModel>>(double, std::optional<QString>)>
            closeSession;
        // The current session as a look-up (found, none: absent, no answer: unknown); optional.
        std::function<QCoro::Task<WriteLookUp<CashRegisterSessionModel>>()> lookUpCurrentSession;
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

    // Takes the backend's current session (none when the terminal has none or the request
    // failed); when the call throws, the previous session stays and "Error loading session: "
    // is logged.
    QCoro::Task<> loadSession();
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
    Backend m_backend;
    std::optional<CashRegisterSessionModel> m_currentSession;
    int m_loadsUnderWay = 0;
};
