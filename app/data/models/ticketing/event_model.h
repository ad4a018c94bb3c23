#pragma once

#include "app/data/models/record.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <tuple>

// One event of the merchant, as the event list gives it. "imagesUrls" and "eventHour" are required.
// It is also the base of the event statistics record, which adds its total.
class EventModel {
public:
    QString id;
    QString name;
    QString lieu; // venue
    QString description;
    QString beneficiaryName;
    QStringList imagesUrls;
    QString dateStart;
    std::optional<QString> dateEnd;
    std::optional<QString> edition;
    QString period;
    bool isTop = false;
    bool isFixTessalyCommission = false;
    rec::Number tessalyCommissionValue;
    QString image;
    std::optional<QString> beneficiaryId;
    QString ticketDateStart;
    QString ticketDateEnd;
    std::optional<QString> postponedDateStart;
    std::optional<QString> postponedDateEnd;
    bool isPostponed = false;
    bool isSoldOut = false;
    QString eventHour;

    EventModel() = default;
    EventModel(const EventModel&) = default;
    EventModel(EventModel&&) = default;
    EventModel& operator=(const EventModel&) = default;
    EventModel& operator=(EventModel&&) = default;
    virtual ~EventModel() = default;

    static EventModel fromMap(const rec::Json& map);
    RECORD_READER(EventModel::fromMap(json))
    virtual rec::Json toMap() const;
    QString toJson() const;

    // An event equals any event with the same event fields, a statistics event included.
    virtual bool equals(const EventModel& other) const;
    virtual size_t hashCode() const;
    virtual QString toString() const;

protected:
    auto eventFields() const
    {
        return std::tie(id, name, lieu, description, beneficiaryName, imagesUrls, dateStart, dateEnd, edition, period,
                        isTop, isFixTessalyCommission, tessalyCommissionValue, image, beneficiaryId, ticketDateStart,
                        ticketDateEnd, postponedDateStart, postponedDateEnd, isPostponed, isSoldOut, eventHour);
    }
};

// The left side decides what counts: see EventModel::equals and StatisticsEventModel::equals.
inline bool operator==(const EventModel& a, const EventModel& b)
{
    return a.equals(b);
}
