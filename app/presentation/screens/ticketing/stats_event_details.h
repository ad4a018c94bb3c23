#pragma once

#include "app/data/models/ticketing/event_model.h"
#include "app/presentation/state/app_owners.h"
#include "app/presentation/state/merchant_state.h"

#include <QStringList>
#include <QWidget>

class MerchantBloc;
class PicturePager;
class QFrame;
class QLabel;
class QListView;
class QStackedLayout;
class StatisticsTicketListModel;

// One event's statistics, a page over the statistics tab: its pictures (the main one, then the
// others) under a transparent bar with the back and reload buttons, then in a scrolling panel
// its name, dates, hour and place and one StatsTicketTile per ticket type, drawn from the shared
// statistics request. A failed request keeps the event shown, with the error view below it.
class StatsEventDetails : public QWidget {
    Q_OBJECT
public:
    explicit StatsEventDetails(const AppOwners& owners, EventModel event, QWidget* parent = nullptr);

    // The dates as rich text: the start, and " - " and the end on another day; a postponed
    // event's dates struck through, then on the next line the postponed start (and end).
    static QString datesText(const EventModel& event, const QString& language);

    const QStringList& pictures() const { return m_pictures; }
    void _getTickets();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void onState(const MerchantStatePtr& state);
    void retranslate();

    EventModel m_event;
    QStringList m_pictures;
    MerchantBloc* m_bloc = nullptr;
    OwnerRef<ConnectivityCubit> m_connectivity;
    PicturePager* m_pager = nullptr;
    QLabel* m_dates = nullptr;
    QFrame* m_ticketsRule = nullptr;
    QLabel* m_ticketsHeading = nullptr;
    QStackedLayout* m_tickets = nullptr;
    QListView* m_ticketList = nullptr;
    StatisticsTicketListModel* m_ticketModel = nullptr;
};
