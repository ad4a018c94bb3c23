#pragma once

// Looks up, in the background, the writes of the record whose outcome is unknown, until each
// settles: first a few seconds after it became unknown, then with growing pauses (5 s, 10 s,
// 20 s, 40 s, then every minute), once more right after its settle time has passed, again at each
// start of a session, and at once when a screen asks (checkNow). One look-up of a write at a time,
// whoever asks: a screen asking while the checker's look-up runs joins it and gets its answer.
//
// A write whose settle time has passed and that a look-up still cannot tell is "undecided": the
// checker says so once (undecided), and the merchant decides (UnsettledWrites::decide). So is a
// write whose look-up finds a look-alike that nothing tells from another till's, at once. The
// settle time counts only the time the backend could answer (UnsettledWrites): nothing is asked
// while it cannot be reached, and when it answers again every write waiting is looked up at once.
// A write the merchant took as recorded but that leaves only on the backend's evidence (a queued
// sale, keptUndecided) is looked up now and then (keptPauses), and never asked about again.
//
// Each kind of write declares its look-up (see write_kinds.h). It asks the backend by what
// identifies the write (stored with it, read just before it was sent), never by a total alone.
//
// UI thread only.

#include "app/data/writes/unsettled_writes.h"
#include "app/utils/clock.h"

#include <QHash>
#include <QObject>
#include <QSet>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <vector>

class UnsettledWriteChecker : public QObject {
    Q_OBJECT
public:
    // Whether the backend holds the write: found (with what it holds), absent, or no answer.
    using LookUp = std::function<QCoro::Task<WriteLookUp<rec::Json>>(UnsettledWrite)>;

    // The checker of the process, over UnsettledWrites::instance() and the system clock, with the
    // look-up of every kind of write.
    static UnsettledWriteChecker& instance();

    UnsettledWriteChecker(UnsettledWrites& record, Clock& clock, QObject* parent = nullptr);

    UnsettledWrites& record() const { return m_record; }
    Clock& clock() const { return m_clock; }

    void setLookUp(const QString& kind, LookUp lookUp);
    bool hasLookUp(const QString& kind) const { return m_lookUps.contains(kind); }

    // Follows every unknown write of the signed-in account, and each one that becomes unknown
    // from now on, until it settles (a session starts).
    void start();
    // Stops following (the session ends): the writes stay recorded for the next session.
    void stop();
    bool isStarted() const { return m_started; }

    // Looks the write up at once (or joins the look-up of it that runs) and gives what it now is,
    // with what the backend holds when done. Unknown when it has no look-up.
    QCoro::Task<WriteLookUp<rec::Json>> checkNow(qint64 id);

    // The waits between the background look-ups of one write.
    static std::vector<std::chrono::milliseconds> pauses();
    // Tests: shorter waits.
    void setPauses(std::vector<std::chrono::milliseconds> waits) { m_pauses = std::move(waits); }
    // The waits between the look-ups of a write kept undecided by the merchant.
    static std::vector<std::chrono::milliseconds> keptPauses();
    // The waits before the look-ups a sending screen makes at once, before it leaves the write to
    // the background.
    static std::vector<std::chrono::milliseconds> prompt();

    // The writes found undecided this session, not yet decided by the merchant.
    std::vector<UnsettledWrite> undecidedWrites() const;

signals:
    // A look-up settled the write (done or notDone), or the merchant took what a look-up found for
    // it (a look-alike) as this write's.
    void settledByLookUp(const UnsettledWrite& write, WriteOutcome outcome);
    // Past its settle time, a look-up still could not tell: the merchant is to decide.
    void undecided(const UnsettledWrite& write);
    // A look-up of the write ended (whoever asked).
    void lookUpEnded(qint64 id);

private:
    void follow(qint64 id);
    QCoro::Task<> followLoop(qint64 id, int generation);
    QCoro::Task<WriteLookUp<rec::Json>> lookUpOnce(UnsettledWrite write);
    void markUndecided(const UnsettledWrite& write);

    UnsettledWrites& m_record;
    Clock& m_clock;
    QHash<QString, LookUp> m_lookUps;
    QSet<qint64> m_followed; // writes with a follow loop
    QSet<qint64> m_checking; // writes whose look-up runs now
    QHash<qint64, WriteLookUp<rec::Json>> m_lastAnswer; // of the look-up that ended last, for joiners
    QSet<qint64> m_undecided;
    std::vector<std::chrono::milliseconds> m_pauses = pauses();
    bool m_started = false;
    int m_generation = 0;
};

// Declares the look-up of every kind of write the application sends (write_kinds.cpp).
void registerUnsettledWriteLookUps(UnsettledWriteChecker& checker);
