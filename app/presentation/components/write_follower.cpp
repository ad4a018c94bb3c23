/*
 * Relays the record's changed and settled signals for the targets the filter accepts, and passes
 * look-ups on to the record; with no record nothing is relayed and searches by target find
 * nothing.
 */
#include "app/presentation/components/write_follower.h"

WriteFollower::WriteFollower(QObject* owner, Follows follows, UnsettledWrites* record)
    : QObject(owner), m_record(record ? record : UnsettledWrites::opened()), m_follows(std::move(follows))
{
    if (!m_record)
        return;
    connect(m_record, &UnsettledWrites::changed, this, [this](const QString& target) {
        if (m_follows(target))
            emit changed(target);
    });
    connect(m_record, &UnsettledWrites::settled, this, [this](const UnsettledWrite& write, WriteOutcome outcome, const rec::Json& held) {
        if (m_follows(write.target))
            emit settled(write, outcome, held);
    });
}

std::optional<UnsettledWrite> WriteFollower::on(const QString& target) const
{
    if (!m_record || target.isEmpty())
        return std::nullopt;
    // The filter is not asked here: a target it would reject is looked up all the same.
    return m_record->on(target);
}

std::optional<UnsettledWrite> WriteFollower::lastDoneOn(const QString& target) const
{
    if (!m_record || target.isEmpty())
        return std::nullopt;
    return m_record->lastDoneOn(target);
}

QDateTime WriteFollower::settleDeadline(const UnsettledWrite& write) const
{
    // Without a record the deadline is the first sending itself, so no time is left to wait.
    return m_record ? m_record->settleDeadline(write) : write.firstSent;
}
