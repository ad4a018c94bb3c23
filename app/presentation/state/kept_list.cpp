/*
 * Keeps a list screen's reading state, from which body() picks what to show; a list once read
 * outranks later reads and failures.
 */
#include "app/presentation/state/kept_list.h"

KeptListState::Body KeptListState::body() const
{
    if (m_hasList)
        return Body::list;
    return m_reading || !m_failure ? Body::loading : Body::failed;
}

void KeptListState::readStarted()
{
    m_reading = true;
    emit changed();
}

void KeptListState::readGave()
{
    m_reading = false;
    m_hasList = true;
    m_failure.reset();
    emit changed();
    emit readEnded(true);
}

void KeptListState::readFailed(ReadFailure why)
{
    m_reading = false;
    // A failed read always stores a cause, else body() would keep showing the loader.
    m_failure = why == ReadFailure::none ? ReadFailure::refused : why;
    emit changed();
    emit readEnded(false);
}
