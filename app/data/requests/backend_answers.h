#pragma once

#include <QDateTime>
#include <QObject>

#include <optional>

// Whether the backend answers: a request to it that got no reply at all (refused, closed,
// timed out) marks it silent, and the next reply of any status marks it answering again, which
// is announced once (answeringAgain), so that what could not be read meanwhile is read again.
// A failure where nothing of the request can have reached it (a connection refused, a name not
// resolved) marks it unreachable until that next reply, from the moment announced
// (becameUnreachable) to the reply that ends it (reachableAgain): a write's settle time counts
// only the time the backend could be reached, and what waited for it goes at once.
// Fed by the request frame for the backend's own hosts; on the UI thread.
class BackendAnswers : public QObject {
    Q_OBJECT
public:
    static BackendAnswers& instance();

    bool silent() const { return m_silent; }
    // Since when it cannot be reached (currentLocalDateTime's clock, UTC); none while it could be.
    std::optional<QDateTime> unreachableSince() const { return m_unreachableSince; }
    void noteReply();
    // `neverSent`: nothing of the request left (TransportError::neverSent).
    void noteNoReply(bool neverSent = false);
    // Tests: every test starts with a backend that answers (nothing is told).
    void forget();

signals:
    void answeringAgain();
    void becameUnreachable();
    void reachableAgain();

private:
    BackendAnswers() = default;

    bool m_silent = false;
    std::optional<QDateTime> m_unreachableSince;
};
