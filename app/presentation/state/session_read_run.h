#pragma once

#include <QFuture>
#include <QPromise>

#include <memory>

// The reads one owner makes in one signed-in session, one after the other while more are asked
// for (the wallet balance, the register session). A run belongs to the session signed in when it
// began: its owner forgets it when that session ends, so that the next session's first ask begins
// a run of its own at once, neither waiting for nor answered by the earlier one, which ends by
// itself.
class SessionReadRun {
public:
    // The owner's run for the session signed in now: `current` when it is that session's, else a
    // new one put in `current`, begun set to true (its owner then starts its reads on it).
    static std::shared_ptr<SessionReadRun> ofThisSession(std::shared_ptr<SessionReadRun>& current, bool& begun);

    // Asked for again while it reads: one more read follows the one under way.
    bool again = false;

    // Completes when the run has ended.
    QFuture<void> ended() { return m_ended.future(); }
    void finish() { m_ended.finish(); }

private:
    SessionReadRun();

    quint64 m_scope;
    QPromise<void> m_ended;
};
