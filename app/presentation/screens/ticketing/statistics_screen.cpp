/*
 * Shows the merchant's events from the answers to GetEventsEvent on the shared MerchantBloc. The
 * request's states come back to onState, which fills m_eventModel and moves m_events on, and the
 * changed signal of m_events has showEvents redraw the page from both. Without a bloc the screen
 * is still built, but asks for nothing.
 */
#include "app/presentation/screens/ticketing/statistics_screen.h"

#include "app/config/app_localizations.h"
#include "app/config/app_texts.h"
#include "app/presentation/components/custom_app_bar.h"
#include "app/presentation/components/event_card.h"
#include "app/presentation/components/pull_to_refresh.h"
#include "app/presentation/components/kept_list_page.h"
#include "app/presentation/components/styled_label.h"
#include "app/presentation/components/tile_list_view.h"
#include "app/presentation/navigation/navigator.h"
#include "app/presentation/screens/ticketing/stats_event_details.h"
#include "app/presentation/state/merchant_bloc.h"
#include "app/utils/unawaited.h"

#include <QEvent>
#include <QLabel>
#include <QListView>
#include <QVBoxLayout>

StatisticsScreen::StatisticsScreen(const AppOwners& owners, QWidget* parent) : QWidget(parent), m_owners(owners)
{
    setObjectName(QStringLiteral("statisticsScreen"));
    m_bloc = owners.merchantBloc.get();

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 8, 16, 8);
    m_title = styledLabel(QStringLiteral("statisticsTitle"), 20, QFont::Bold);
    column->addWidget(customAppBar(this, {.title = m_title, .showBackBtn = false}));

    m_eventList = tileListView(QStringLiteral("statisticsEventList"));
    m_eventModel = new EventListModel(this);
    m_eventList->setModel(m_eventModel);
    m_eventList->setItemDelegate(new EventCardDelegate(m_eventList));
    connect(m_eventList, &QListView::clicked, this, [this](const QModelIndex& index) {
        const EventModel* event = EventListModel::recordAt(index);
        // A click without a record or without a navigator does nothing. StatsEventDetails takes
        // the event by value, so its page keeps its own copy when a later read replaces the
        // records here.
        if (Navigator* navigator = Navigator::of(this); event && navigator)
            unawaited(navigator->push(new StatsEventDetails(m_owners, *event)));
    });
    m_page = new KeptListPage(QStringLiteral("statisticsEvents"), m_eventList, m_owners.connectivity, [this] { _getEvents(); },
                              {[] { return Texts::noEventsFound(); },
                               [] { return Texts::theEventsCouldNotBeRead(); }});
    m_page->emptyLabel()->setObjectName(QStringLiteral("noStatisticsEventsLabel"));
    column->addWidget(m_page, 1);
    new PullToRefresh({m_eventList, m_page->emptyLabel()}, [this] { _getEvents(); }, this);

    // Both connections stand before the request that ends the constructor, so that none of its
    // states is missed.
    connect(&m_events, &KeptListState::changed, this, &StatisticsScreen::showEvents);
    if (m_bloc)
        connect(m_bloc, &MerchantBloc::stateEmitted, this, &StatisticsScreen::onState);
    retranslate();
    // The first drawing is asked for by hand, as no state has changed yet.
    showEvents();
    // The tab that sells the tickets reads the same list as it opens: one read for both.
    if (m_bloc)
        m_bloc->addUnlessRunning(GetEventsEvent());
}

void StatisticsScreen::_getEvents()
{
    if (m_bloc)
        m_bloc->add(GetEventsEvent());
}

void StatisticsScreen::showEvents()
{
    m_page->showList(m_events, m_eventModel->records().empty());
}

void StatisticsScreen::onState(const MerchantStatePtr& state)
{
    // The bloc also carries the states of other requests; those match no branch and change
    // nothing.
    if (const auto* failed = stateAs<GetEventsErrorState>(state)) {
        m_events.readFailed(failed->data);
    } else if (stateAs<GetEventsLoadingState>(state)) {
        m_events.readStarted();
    } else if (const auto* success = stateAs<GetEventsSuccessState>(state)) {
        // The records go in before readGave, since showEvents looks at whether the model is empty;
        // the other way round it would judge the previous list.
        m_eventModel->setRecords(success->data);
        m_events.readGave();
    }
}

void StatisticsScreen::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        retranslate();
}

void StatisticsScreen::retranslate()
{
    m_title->setText(Texts::statistics());
    // The cards are painted by the delegate and are not widgets with texts to set, so a repaint is
    // asked for.
    m_eventList->viewport()->update();
}
