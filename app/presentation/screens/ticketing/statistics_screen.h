#pragma once

#include "app/presentation/state/app_owners.h"
#include "app/presentation/state/kept_list.h"
#include "app/presentation/state/merchant_state.h"

#include <QWidget>

class EventListModel;
class KeptListPage;
class MerchantBloc;
class QLabel;
class QListView;

// The statistics tab of event merchants: the merchant's events as cards, drawn from the shared
// events request (a reload started by another tab redraws it too; opening while one runs takes
// its answer instead of asking again). A list read stays shown when a later read fails, and says
// so. Pulling the list down, F5 or the error view's retry asks again; a card opens the event's
// statistics (StatsEventDetails).
class StatisticsScreen : public QWidget {
    Q_OBJECT
public:
    explicit StatisticsScreen(const AppOwners& owners, QWidget* parent = nullptr);

    void _getEvents();

protected:
    void changeEvent(QEvent* event) override;

private:
    void onState(const MerchantStatePtr& state);
    void retranslate();
    void showEvents();

    AppOwners m_owners;
    MerchantBloc* m_bloc = nullptr;
    QLabel* m_title = nullptr;
    KeptListState m_events;
    KeptListPage* m_page = nullptr;
    QListView* m_eventList = nullptr;
    EventListModel* m_eventModel = nullptr;
};
