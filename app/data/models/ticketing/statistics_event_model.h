#pragma once

#include "app/data/models/ticketing/event_model.h"

// An event with the total amount of its ticket sales, as the event statistics list gives it.
class StatisticsEventModel : public EventModel {
public:
    double totalSellAmount = 0;

    static StatisticsEventModel fromMap(const rec::Json& map);
    RECORD_READER(StatisticsEventModel::fromMap(json))
    // The event's map with "totalSellAmount" last, as a real.
    rec::Json toMap() const override;

    // Equal only to another statistics event with the same event fields and total; a plain event
    // with the same event fields is not equal (while that event reports this one equal).
    bool equals(const EventModel& other) const override;
    size_t hashCode() const override;
    // The event's text form followed by ", totalSellAmount: " and the total.
    QString toString() const override;
};
