/*
 * Adds a sales total to the event record, leaving the shared fields to EventModel in reading,
 * writing, comparing and hashing.
 */
#include "app/data/models/ticketing/statistics_event_model.h"

StatisticsEventModel StatisticsEventModel::fromMap(const rec::Json& m)
{
    StatisticsEventModel r;
    // Assigning through a base reference fills only the event part of r; totalSellAmount keeps its
    // default until the next line.
    static_cast<EventModel&>(r) = EventModel::fromMap(m);
    r.totalSellAmount = rec::realUnsignedAmount(rec::at(m, "totalSellAmount"));
    return r;
}

rec::Json StatisticsEventModel::toMap() const
{
    rec::Json m = EventModel::toMap();
    m["totalSellAmount"] = rec::json(totalSellAmount);
    return m;
}

bool StatisticsEventModel::equals(const EventModel& other) const
{
    const auto* statistics = dynamic_cast<const StatisticsEventModel*>(&other);
    // The cast gives null for any other kind of event, so this test must come before the total is
    // read.
    return statistics && EventModel::equals(other) && totalSellAmount == statistics->totalSellAmount;
}

size_t StatisticsEventModel::hashCode() const
{
    return rec::hashAll(EventModel::hashCode(), totalSellAmount);
}

QString StatisticsEventModel::toString() const
{
    return EventModel::toString() + QStringLiteral(", totalSellAmount: ") + rec::display(totalSellAmount);
}
