#pragma once

#include "app/data/models/pos/beneficiary_finance_model.h"
#include "app/data/models/pos/cash_register_session_model.h"
#include "app/data/models/record.h"
#include "app/data/writes/write_outcome.h"
#include "app/data/writes/write_pipeline.h"
#include "app/presentation/state/cubit.h"
#include "app/utils/clock.h"

#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QTimer;
class SessionReadRun;

// The terminal's current cash-register session as the backend reports it: the one register state
// of the application, which every screen that shows, opens, closes or files money under a session
// follows, and the one way every screen opens and closes the register and puts cash in or takes
// it out (openCounted, closeCounted, addMovement). Every
// operation announces changed() when it starts and when it ends, failures included, so that a
// screen showing progress can always finish it. Listeners that redraw with update() are repainted
// after the current paint, never inside it.
//
// A load that gets no answer that tells (no reply, a server error) keeps the last known session
// and marks it unchecked until a later answer tells. The last session known open is kept on this
// computer per shop account: after a restart without the backend, it is the last known session
// (unchecked), so that the till sells offline within it. While unchecked, the session is asked
// again every recheckPeriod and as soon as the network comes back (followConnectivity). A new
// signed-in session (a sign-out, another user or shop) starts with no session known. A load answers for the moment it was sent:
// when a session was opened or closed since (here or through takeSession), its answer is
// dropped. One load at a time in a session: a load asked for while one runs is answered by that
// one; a load of an ended session neither answers nor holds up the next session's own.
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
    // (absent) or no answer that tells (unknown). The opening (its session), the closing (its
    // summary) and a movement come as the write pipeline judges their reply (write_reply.h).
    struct Backend {
        std::function<QCoro::Task<WriteLookUp<CashRegisterSessionModel>>()> getCurrentSession;
        std::function<QCoro::Task<SentWrite>(OpenRequest)> openSession;
        std::function<QCoro::Task<SentWrite>(double, std::optional<QString>)> closeSession;
        // A deposit ("Deposit") or a withdrawal ("Withdrawal") of cash in the current session.
        std::function<QCoro::Task<SentWrite>(double, std::optional<QString>, QString)> addMovement;
        // The last session known open of a shop account, kept on this computer across restarts
        // (none when none was); keepSession replaces it (none: none is open).
        std::function<QCoro::Task<std::optional<CashRegisterSessionModel>>(QString)> keptSession;
        std::function<QCoro::Task<>(QString, std::optional<CashRegisterSessionModel>)> keepSession;
    };

    // What became of a closing asked for by a screen, and its summary when the answer gave one.
    struct Closing {
        WriteResult result;
        std::optional<CashRegisterSessionSummaryModel> summary; // when its reply told it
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
    bool isLoading() const { return m_loading != nullptr; }
    // Whether the backend could not tell the current session: since the last answer that told,
    // the last load got none (or none has told yet). currentSession() is the last known one.
    bool isUnchecked() const { return m_unchecked; }

    // How long an unchecked session waits before it is asked again (tests shorten it).
    static std::chrono::milliseconds recheckPeriod;
    // Asks again at once when `connectivity` turns online while the session is unchecked.
    void followConnectivity(CubitBase& connectivity, std::function<bool()> online);
    // The shop account the kept session belongs to: the signed-in record's account id, else its
    // beneficiary id; empty when no one is signed in.
    static QString shopAccount();

    // Takes the backend's current session (none when the terminal has none); without an answer
    // that tells, the previous session stays and is unchecked ("Error loading session: " is
    // logged when the call throws). Asked for while a load runs, it sends nothing and ends with
    // that load.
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

    // ---- what the screens ask of the register ----------------------------------------------
    // An opening, a closing, a deposit or a withdrawal asked for by a screen goes through the
    // write pipeline (WritePipeline::sendThrough): nothing is sent while a write on its target is recorded (held),
    // the evidence is read and the write recorded before it leaves, its reply is judged and, when
    // it tells nothing, looked up. The screen tells the person what the result means. An opening
    // or a closing found done by a look-up (here, in the background or by the merchant's answer:
    // takeSettled) becomes the register state, and a read of the session sent before it answers
    // nothing.

    // Each goes through `send` (the asking screen's, which holds and follows it), else the pipeline.
    // Opens a session with the counted fund (the count sheet's denominations, kept first under
    // "session_denomination_details"), the notes and the total, authored by the signed-in user
    // on the signed-in terminal (notSent, nothing sent, without a terminal id).
    QCoro::Task<WriteResult> openCounted(rec::Json denominations, std::optional<QString> notes, qint64 total, WriteSender send = {});
    // Closes the current session with the counted amount (a whole amount is sent whole).
    QCoro::Task<Closing> closeCounted(double amount, std::optional<QString> notes, WriteSender send = {});
    // Puts cash in (deposit) or takes it out of the current session; notSent when none is open.
    QCoro::Task<WriteResult> addMovement(bool deposit, double amount, std::optional<QString> description, WriteSender send = {});
    // A register write of `kind` settled (done or not) outside the call that sent it.
    void takeSettled(const QString& kind, bool done, const rec::Json& record);
    // An amount as the register's requests send it: a whole amount as a whole number (5000, not
    // 5000.0), else the decimal.
    static rec::Number amountOnTheWire(double amount);


signals:
    void changed();
    // A load has ended (answered or not).
    void loadEnded();

private:
    // The requests themselves; a done opening or closing sets the session.
    QCoro::Task<SentWrite> sendOpening(OpenRequest request);
    QCoro::Task<SentWrite> sendClosing(double closingAmount, std::optional<QString> notes);
    // After a settle: a read sent before answers nothing, and the session is read again.
    void readAgainAfterSettle();

    // The loads of one signed-in session, one after the other while more are asked for.
    QCoro::Task<> loadUntilNoneIsAsked(std::shared_ptr<SessionReadRun> loading);
    // The request of the current session; takes its answer unless something newer was taken.
    QCoro::Task<> loadOnce();
    // The session as an open, a close or an answer newer than every load under way sets it.
    void setSession(std::optional<CashRegisterSessionModel> session);
    // Keeps the session known now on this computer (an open one, or that none is open).
    void keepKnown();
    // After a load without an answer while no session is known: the one kept on this computer
    // becomes the last known one (still unchecked), unless something newer was taken meanwhile.
    QCoro::Task<> restoreKept(quint64 stamp);
    // Asks again later while unchecked.
    void scheduleRecheck();

    Backend m_backend;
    std::optional<CashRegisterSessionModel> m_currentSession;
    bool m_unchecked = true;
    std::shared_ptr<SessionReadRun> m_loading; // the signed-in session's, while it loads
    // Stamps in the order things happen: a load takes one when it is sent, a change of the
    // session (open, close, look-up, taken) one when it lands. A load's answer is taken only when
    // its stamp is newer than the last change taken.
    quint64 m_stamps = 0;
    quint64 m_lastTaken = 0;
    // The shop account whose kept session was read already (once per account and process).
    QString m_restoredFor;
    QTimer* m_recheck = nullptr;
};
