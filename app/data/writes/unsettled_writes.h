#pragma once

// The one record of the writes that move money or goods whose outcome the backend has not
// settled yet: a sale, a payment towards a sale, a cash-in, a change credit, a ticket sale, a
// payout, an order's state change, a register open, close, deposit or withdrawal, a stock supply,
// a product, package or customer creation, an offline sale's upload.
//
// A write is entered before its request is sent and leaves the record when it settles:
//   done     its request was answered with success, or a look-up found it;
//   notDone  the backend refused it with an answer it stands behind (a 4xx with a reason, a
//            refusal flag), the request never left (connection refused), or a look-up made once
//            the settle time had passed since the first send still did not find it.
// Anything else (a time-out, a closed connection, a gateway answer 502/503/504, a look-up that
// finds nothing before the settle time) leaves it unknown. The record is kept in the
// application's database file, so a reopened sheet, another screen and a restarted program all
// see it.
//
// A write's settle time counts only the time the backend could be reached: while it cannot (a
// connection refused, a name not resolved, until its next reply: BackendAnswers), the write's
// deadline moves on with the clock, so that an outage longer than the settle time neither
// settles a write as not done nor asks the merchant.
//
// When the device cannot write what became of a write (its disk is full), the write stays
// recorded, unknown, in memory: the checker looks it up again, and notKept tells the merchant.
//
// While a write is recorded on a target, nothing else is sent on that target: the caller picks
// the target so that it covers every action the write contradicts ("order:<id>" for every state
// change of that order, "sale:<id>" for every payment towards that sale, "register:<session>"
// for the deposits and withdrawals of a session, "payout" for the account's payouts...).
//
//   const auto entry = UnsettledWrites::instance().enter(PayoutWrite::kind, "payout", identity);
//   if (!entry) { ... say that an earlier payout is being checked until ...; co_return; }
//   ... send ...
//   record.settle(*entry, WriteOutcome::done) / record.markUnknown(*entry)
//
// UI thread only. Every change is written to the file before the call returns, and synced to disk
// on a worker thread (durable()); reads are answered from memory.

#include "app/data/models/record.h"
#include "app/data/writes/write_outcome.h"

#include <QDateTime>
#include <QFuture>
#include <QHash>
#include <QSet>
#include <QObject>
#include <QString>

#include <chrono>
#include <memory>
#include <optional>
#include <vector>

class BackgroundCheckpoint;
class SqliteDatabase;

struct UnsettledWrite {
    qint64 id = 0;
    QString kind;        // a kind's name (write_kinds.h)
    QString target;      // what it acts on: "sale:<id>", "order:<id>", "payout"...
    rec::Json identity;  // what identifies it for a look-up (ids, reference, lines, amount)
    QString account;     // the account it was sent for
    QDateTime firstSent; // UTC
    // True while this process's own request for it runs; a write read from the file (left by
    // an earlier run) is never in flight.
    bool inFlight = false;
    // How long, since its first send, the backend could not be reached (ended outages): its
    // settle time waits that much longer.
    qint64 unansweredMs = 0;

    // What a look-up found that may be this write but that nothing tells from another till's
    // (WriteLookUp::ambiguous): the merchant's answer that it was recorded takes it as this
    // write's. In memory only.
    std::optional<rec::Json> lookAlike;

    // Past its settle time the merchant took it as recorded, but it is a write that leaves the
    // device only on the backend's evidence (a queued sale): it stays, looked up, never asked
    // about again.
    bool keptUndecided() const;
};

class UnsettledWrites : public QObject {
    Q_OBJECT
public:
    static constexpr const char* tableName = "unsettled_writes";
    // How long after its first send a write may still be recorded by a slow backend, unless the
    // settings say otherwise ("writeSettleSeconds").
    static constexpr std::chrono::seconds defaultSettleTime{300};

    // The record of the process, in the offline sale queue's file, opened at first use (throws
    // when it cannot be opened; the next call tries again).
    static UnsettledWrites& instance();
    // The record of the process when it was opened already, else none.
    static UnsettledWrites* existing();
    // The record of the process, opened at first use; none (logged) when it cannot be opened.
    static UnsettledWrites* opened();

    // Opens (creating when needed) the table in the file at `databasePath`. Throws when the file
    // cannot be opened.
    explicit UnsettledWrites(const QString& databasePath, QObject* parent = nullptr);
    ~UnsettledWrites() override;

    // The account whose writes the screens see and new writes carry: the signed-in merchant's
    // account (empty when signed out), unless a test set another.
    QString account() const;
    void setAccount(std::optional<QString> account);

    // Enters a write about to be sent, in flight. Nothing when a write is already recorded on
    // that target for the account (unless `alongside`: the merchant chose to send it beside the
    // one being checked): the caller must not send. Throws when it cannot be written to the file
    // (the caller must not send either).
    std::optional<qint64> enter(const QString& kind, const QString& target, rec::Json identity, bool alongside = false);
    // Finishes once every change made so far is on disk (a failure to sync is logged): what is
    // sent once its write was entered waits for it.
    QFuture<void> durable() const;

    // The write's request ended with an answer that tells (done or not done): it leaves the record.
    // `record` is what the backend holds, when known.
    void settle(qint64 id, WriteOutcome outcome, const rec::Json& record = {});
    // The write's request ended without an answer that tells: it stays, unknown, until a look-up
    // settles it.
    void markUnknown(qint64 id);
    // What the write's answer told that identifies it further (an id the backend named): kept in
    // its identity for its look-ups. Throws when it cannot be written to the file.
    void learn(qint64 id, const char* key, const rec::Json& value);
    // Takes a look-up's answer about the write and gives what it now is: found is done; not found
    // is not done once the settle time has passed since the first send, unknown ("not yet")
    // before; no answer stays unknown.
    WriteOutcome judge(qint64 id, WriteOutcome lookedUp, const rec::Json& record = {});

    // A look-up found what may be the write, but nothing tells it from another till's.
    void noteLookAlike(qint64 id, const rec::Json& record);

    // Past its settle time (or with a look-alike) a write that no look-up could tell: the merchant
    // answered whether to take it as done or as not done. It leaves the record (its target is free
    // again) and settles with that outcome, without a record, or, taken as done, with its
    // look-alike (claimed, and what follows it kept for the screen that shows it). A write that leaves the device only on the backend's
    // evidence (WriteKind::leavesOnlyOnEvidence, a queued sale) is never settled done on an
    // answer: taken as recorded it stays, unknown and looked up (keptUndecided); taken as not
    // recorded it settles not done (it is sent again, and leaves on the backend's evidence).
    void decide(qint64 id, WriteOutcome outcome);

    // A record of the backend (a sale, a payment line, an operation...) found for a write of
    // `kind`: no other write of that kind may be told by it. Kept a day.
    void claim(const QString& kind, const QString& recordId);
    bool isClaimed(const QString& kind, const QString& recordId) const;

    // What follows a write once done, when no screen took it at once (a receipt, a balance to pay,
    // a closing's summary): kept, also across a restart, until a screen has shown it.
    struct FollowUp {
        qint64 id = 0; // the write's
        QString kind;
        rec::Json identity;
        rec::Json record;
    };
    void keepFollowUp(const UnsettledWrite& write, const rec::Json& record);
    std::vector<FollowUp> followUps() const;
    void followedUp(qint64 id);

    // The last write of the account that settled done on `target` in this run: a screen opened from
    // a list read before it settled shows what it established, not the older state.
    std::optional<UnsettledWrite> lastDoneOn(const QString& target) const;

    std::optional<UnsettledWrite> find(qint64 id) const;
    // The write recorded on `target` for the account, if any.
    std::optional<UnsettledWrite> on(const QString& target) const;
    // The account's writes, oldest first.
    std::vector<UnsettledWrite> all() const;
    // The moment after which a write that no look-up found is taken as not done.
    QDateTime settleDeadline(const UnsettledWrite& write) const;
    bool isPastSettleTime(const UnsettledWrite& write) const;

    std::chrono::seconds settleTime() const;
    // Tests: another settle time (none: the settings' own).
    void setSettleTime(std::optional<std::chrono::seconds> time);
    // Tests: every test starts from an empty record.
    void removeAll();

signals:
    // A write was entered, became unknown or settled on `target`.
    void changed(const QString& target);
    // A follow-up was kept (keepFollowUp).
    void followUpKept(qint64 id);
    // A write left the record with that outcome (done or notDone).
    void settled(const UnsettledWrite& write, WriteOutcome outcome, const rec::Json& record);
    // What became of the write could not be written to the file (`diskFull`: no room was left):
    // it stays recorded, unknown, and is looked up again.
    void notKept(const UnsettledWrite& write, bool diskFull);

private:
    // Who settles a write: its sender (from its reply), a look-up, or the merchant.
    enum class SettledBy { sender, lookUp, merchant };

    std::vector<UnsettledWrite>::iterator locate(qint64 id);
    // Takes the write out of the file and of memory and announces it; false when the file could
    // not be written (the write then stays, unknown, except for the merchant's answer, which
    // stands in memory).
    bool remove(qint64 id, WriteOutcome outcome, const rec::Json& record, SettledBy by);
    void keepUnsettled(UnsettledWrite& write, WriteOutcome outcome, SettledBy by, const std::exception& error);
    void keepUndecided(UnsettledWrite& write);
    // The backend answers again: the time it could not be reached, since each write's first
    // send, is added to the write's.
    void countOutage();
    qint64 outageSince(const QDateTime& moment) const;
    void load();

    std::unique_ptr<BackgroundCheckpoint> m_checkpoint; // before m_db, which goes first
    std::unique_ptr<SqliteDatabase> m_db;
    std::vector<UnsettledWrite> m_writes;
    QSet<QString> m_claims; // "<kind>\x1f<record id>"
    std::vector<FollowUp> m_followUps;
    QHash<qint64, QString> m_followUpAccounts;
    QHash<QString, UnsettledWrite> m_lastDone; // by target
    std::optional<QString> m_account;
    std::optional<std::chrono::seconds> m_settleTime;
    std::optional<QDateTime> m_unreachableSince; // the backend cannot be reached since then (UTC)
};
