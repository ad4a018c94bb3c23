#pragma once

#include <QObject>

// Whether the backend answers: a request to it that got no reply at all (refused, closed,
// timed out) marks it silent, and the next reply of any status marks it answering again, which
// is announced once (answeringAgain), so that what could not be read meanwhile is read again.
// Fed by the request frame for the backend's own hosts; on the UI thread.
class BackendAnswers : public QObject {
    Q_OBJECT
public:
    static BackendAnswers& instance();

    bool silent() const { return m_silent; }
    void noteReply();
    void noteNoReply();

signals:
    void answeringAgain();

private:
    BackendAnswers() = default;

    bool m_silent = false;
};
