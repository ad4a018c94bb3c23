#pragma once

#include "app/data/models/ticketing/event_model.h"
#include "app/presentation/components/record_list_model.h"
#include "app/presentation/components/tile_delegate.h"

// The card of one event in the event lists, painted by EventCardDelegate inside a list view:
// the picture (150 high, the application's picture when it cannot be had), the name, the dates
// and the place. A click on a row is the card's tap.
class EventCard {
public:
    static constexpr int kHeight = 250;
    static constexpr int kPictureHeight = 150;
    static constexpr int kSpacing = 9;

    // "yMMMd" of the start, then " - " and the end when there is one on another day. A date that
    // does not read shows as written.
    static QString datesText(const EventModel& event, const QString& language);

    static void paint(QPainter& painter, const QRect& rect, const EventModel& event, const QPalette& palette,
                      const QFont& font, bool hovered);
};

class EventListModel : public RecordListModel<EventModel> {
public:
    explicit EventListModel(QObject* parent = nullptr);
};

class EventCardDelegate : public TileDelegate<EventCard, EventModel> {
public:
    // Repaints the view's rows when their pictures arrive.
    explicit EventCardDelegate(QAbstractItemView* view);
};
