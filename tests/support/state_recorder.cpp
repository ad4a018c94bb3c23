/*
 * Appends the states a bloc emits to a list, from construction on, and pumps the event loop until
 * the list is long enough.
 */
#include "support/state_recorder.h"

#include <QCoreApplication>
#include <QEventLoop>

StateRecorder::StateRecorder(MerchantBloc& bloc)
{
    connect(&bloc, &MerchantBloc::stateEmitted, this,
            [this](const MerchantStatePtr& state) { m_states.push_back(state); });
}

QStringList StateRecorder::names() const
{
    QStringList result;
    for (const MerchantStatePtr& state : m_states)
        result << state->name();
    return result;
}

void StateRecorder::waitForCount(size_t count)
{
    // Sleeps until an event comes instead of spinning.
    while (m_states.size() < count)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}
