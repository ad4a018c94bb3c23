#pragma once

#include "app/presentation/state/merchant_state.h"

#include <QWidget>

class EventListModel;
class MerchantBloc;
class QLabel;
class QListView;
class QStackedLayout;

// The statistics tab of event merchants: the merchant's events as cards, drawn from the shared
// events request (a reload started by another tab redraws it too). Pulling the list down, F5 or
// the error view's retry asks again; a card opens the event's statistics (StatsEventDetails).
class StatisticsScreen : public QWidget {
    Q_OBJECT
public:
    explicit StatisticsScreen(QWidget* parent = nullptr);

    void _getEvents();

protected:
    void changeEvent(QEvent* event) override;

private:
    void onState(const MerchantStatePtr& state);
    void retranslate();

    MerchantBloc* m_bloc = nullptr;
    QLabel* m_title = nullptr;
    QStackedLayout* m_body = nullptr;
    QLabel* m_noEvents = nullptr;
    QListView* m_eventList = nullptr;
    EventListModel* m_eventModel = nullptr;
};
