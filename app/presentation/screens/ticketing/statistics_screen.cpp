#include "app/presentation/screens/ticketing/statistics_screen.h"

#include "app/config/app_localizations.h"
#include "app/main/root_registry.h"
#include "app/presentation/components/custom_app_bar.h"
#include "app/presentation/components/event_card.h"
#include "app/presentation/components/pull_to_refresh.h"
#include "app/presentation/components/request_state_pages.h"
#include "app/presentation/components/styled_label.h"
#include "app/presentation/components/tile_list_view.h"
#include "app/presentation/navigation/navigator.h"
#include "app/presentation/screens/ticketing/stats_event_details.h"
#include "app/presentation/state/merchant_bloc.h"
#include "app/utils/unawaited.h"

#include <QEvent>
#include <QLabel>
#include <QListView>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace {

// The pages of the body after the three of the request's states.
enum BodyPage { emptyPage = 3, eventsPage = 4 };

} // namespace

StatisticsScreen::StatisticsScreen(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("statisticsScreen"));
    if (RootRegistry* registry = RootRegistry::of(this); registry && registry->isRegistered(RootHolder::merchantBloc))
        m_bloc = &registry->get<MerchantBloc>();

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 8, 16, 8);
    m_title = styledLabel(QStringLiteral("statisticsTitle"), 20, QFont::Bold);
    column->addWidget(customAppBar(this, {.title = m_title, .showBackBtn = false}));

    auto* body = new QWidget;
    m_body = new QStackedLayout(body);
    addRequestStatePages(m_body, [this] { _getEvents(); });
    m_noEvents = styledLabel(QStringLiteral("noStatisticsEventsLabel"), 18, QFont::Bold);
    m_noEvents->setAlignment(Qt::AlignCenter);
    m_body->addWidget(m_noEvents);
    m_eventList = tileListView(QStringLiteral("statisticsEventList"));
    m_eventModel = new EventListModel(this);
    m_eventList->setModel(m_eventModel);
    m_eventList->setItemDelegate(new EventCardDelegate(m_eventList));
    connect(m_eventList, &QListView::clicked, this, [this](const QModelIndex& index) {
        const EventModel* event = EventListModel::recordAt(index);
        if (Navigator* navigator = Navigator::of(this); event && navigator)
            unawaited(navigator->push(new StatsEventDetails(*event)));
    });
    m_body->addWidget(m_eventList);
    column->addWidget(body, 1);
    new PullToRefresh({m_eventList, m_noEvents}, [this] { _getEvents(); }, this);

    if (m_bloc)
        connect(m_bloc, &MerchantBloc::stateEmitted, this, &StatisticsScreen::onState);
    retranslate();
    _getEvents();
}

void StatisticsScreen::_getEvents()
{
    if (m_bloc)
        m_bloc->add(GetEventsEvent());
}

void StatisticsScreen::onState(const MerchantStatePtr& state)
{
    if (stateAs<GetEventsErrorState>(state)) {
        m_body->setCurrentIndex(2);
    } else if (stateAs<GetEventsLoadingState>(state)) {
        m_body->setCurrentIndex(1);
    } else if (const auto* success = stateAs<GetEventsSuccessState>(state)) {
        m_eventModel->setRecords(success->data);
        m_body->setCurrentIndex(success->data.empty() ? emptyPage : eventsPage);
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
    const AppLocalizations& texts = AppLocalizations::of();
    m_title->setText(texts.choose(QStringLiteral("Statistiques"), QStringLiteral("Statistics")));
    m_noEvents->setText(texts.choose(QStringLiteral("Aucun événement trouvé"), QStringLiteral("No events found")));
    m_eventList->viewport()->update();
}
