/*
 * Shows the follow-ups kept in the record, through the function registered for their kind. The
 * record's signal, construction and the end of the last Hold each ask for a pass; requests made
 * before it runs share one queued call, and a pass that finds a Hold alive shows nothing.
 */
#include "app/presentation/components/write_follow_ups.h"

#include "app/utils/app_log.h"

#include <exception>

WriteFollowUps::WriteFollowUps(UnsettledWrites& record, std::map<QString, Show> shows, QObject* parent)
    : QObject(parent), m_record(record), m_shows(std::move(shows))
{
    connect(&m_record, &UnsettledWrites::followUpKept, this, [this] { showKept(); });
    // Follow-ups kept before the connection was made raise no signal here, so a first pass is
    // queued for them.
    showKept();
}

void WriteFollowUps::showKept()
{
    if (m_scheduled)
        return;
    m_scheduled = true;
    // Never inside the look-up that keeps it: the write is still leaving the record then.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared before the pass, so that a follow-up kept during it can queue another.
            m_scheduled = false;
            showNow();
        },
        Qt::QueuedConnection);
}

void WriteFollowUps::taken(qint64 writeId)
{
    try {
        m_record.followedUp(writeId);
    } catch (const std::exception& error) {
        qCWarning(appLog) << "A follow-up shown could not be taken out of the record:" << error.what();
    }
}

void WriteFollowUps::showNow()
{
    // Nothing is taken out here: the follow-ups wait in the record for the last Hold to go.
    if (m_held > 0)
        return;
    for (const UnsettledWrites::FollowUp& followUp : m_record.followUps()) {
        const auto show = m_shows.find(followUp.kind);
        if (show == m_shows.end())
            continue; // another screen's
        // Taken out before it is shown: once, even should the showing fail half-way.
        try {
            m_record.followedUp(followUp.id);
        } catch (const std::exception& error) {
            qCWarning(appLog) << "A follow-up could not be taken out of the record; it is not shown:" << error.what();
            continue;
        }
        if (show->second)
            show->second(followUp);
    }
}

WriteFollowUps::Hold::Hold(WriteFollowUps& followUps) : m_followUps(&followUps)
{
    ++followUps.m_held;
}

WriteFollowUps::Hold::~Hold()
{
    if (!m_followUps)
        return;
    // Holds nest: of two, the first to go leaves 1 and queues nothing, the second reaches 0.
    if (--m_followUps->m_held == 0)
        m_followUps->showKept();
}
