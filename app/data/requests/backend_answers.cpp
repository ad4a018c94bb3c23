/*
 * Emits signals only on changes of state: noteNoReply sets the silent flag and, for a request
 * never sent, the start time, and noteReply clears both.
 */
#include "app/data/requests/backend_answers.h"

#include "app/utils/now_source.h"

BackendAnswers& BackendAnswers::instance()
{
    static BackendAnswers answers;
    return answers;
}

void BackendAnswers::noteReply()
{
    if (!m_silent)
        return;
    m_silent = false;
    const bool wasUnreachable = m_unreachableSince.has_value();
    m_unreachableSince.reset();
    if (wasUnreachable)
        emit reachableAgain();
    emit answeringAgain();
}

void BackendAnswers::noteNoReply(bool neverSent)
{
    m_silent = true;
    // A further unsent failure keeps the first start time, so one outage is announced once.
    if (!neverSent || m_unreachableSince)
        return;
    m_unreachableSince = currentLocalDateTime().toUTC();
    emit becameUnreachable();
}

void BackendAnswers::forget()
{
    m_silent = false;
    m_unreachableSince.reset();
}
