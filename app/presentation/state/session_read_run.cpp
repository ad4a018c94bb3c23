/*
 * Marks each run with the session scope current at its construction; a differing scope, or no run
 * yet, makes ofThisSession put a new one in its place.
 */
#include "app/presentation/state/session_read_run.h"

#include "app/data/signed_in_session.h"

SessionReadRun::SessionReadRun() : m_scope(SignedInSession::instance().scope())
{
    m_ended.start();
}

std::shared_ptr<SessionReadRun> SessionReadRun::ofThisSession(std::shared_ptr<SessionReadRun>& current, bool& begun)
{
    begun = !current || current->m_scope != SignedInSession::instance().scope();
    if (begun)
        current = std::shared_ptr<SessionReadRun>(new SessionReadRun);
    return current;
}
