#pragma once

// Looks up, in the background, the writes of the record whose outcome is unknown, until each
// settles: first a few seconds after it became unknown, then with growing pauses (5 s, 10 s,
// 20 s, 40 s, then every minute), once more right after its settle time has passed (when a look-up
// that still finds nothing settles it as not done; one that cannot tell ends the background
// look-ups of that write), again at each start of a session, and at once when the merchant asks
// (checkNow). One look-up of a write at a time, whoever asks.
//
// Each kind of write has its look-up, registered once by the part of the application that
// sends that kind (registerUnsettledWriteLookUps). It asks the backend by what identifies the
// write (stored with it), never by a total alone. A write of a kind without a look-up stays
// unknown: nothing can tell what became of it.
//
// UI thread only.

#include "app/data/unsettled_writes.h"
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

    // The checker of the process, over UnsettledWrites::instance() and the system clock.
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

    // Looks the write up at once and gives what it now is (unknown while another look-up of it
    // runs, or when it has no look-up).
    QCoro::Task<WriteOutcome> checkNow(qint64 id);

    // The waits between the look-ups of one write.
    static std::vector<std::chrono::milliseconds> pauses();

signals:
    // A look-up of the checker settled the write (done or notDone).
    void settledByLookUp(const UnsettledWrite& write, WriteOutcome outcome);

private:
    void follow(qint64 id);
    QCoro::Task<> followLoop(qint64 id, int generation);

    UnsettledWrites& m_record;
    Clock& m_clock;
    QHash<QString, LookUp> m_lookUps;
    QSet<qint64> m_followed; // writes with a follow loop
    QSet<qint64> m_checking; // writes whose look-up runs now
    bool m_started = false;
    int m_generation = 0;
};

// Registers the look-up of every kind of write the application sends (start-up).
void registerUnsettledWriteLookUps(UnsettledWriteChecker& checker);
