/*
 * Carries one payout list from the bloc to the page that shows it. A request goes out through
 * m_request, and the states the bloc then emits reach onState, which fills the model and records
 * the outcome in m_state. The changed signal of m_state runs showState, which hands the page that
 * record and whether the model has rows. The two subclasses add no behaviour: they only choose the
 * object name and the event and state types the request works with.
 */
#include "app/presentation/screens/account/reversals_tab.h"

#include "app/config/app_localizations.h"
#include "app/config/app_texts.h"
#include "app/presentation/components/kept_list_page.h"
#include "app/presentation/components/reversal_tile.h"
#include "app/presentation/state/merchant_bloc.h"

#include <QLabel>
#include <QListView>
#include <QVBoxLayout>

ReversalsTab::ReversalsTab(const QString& objectName, MerchantBloc& bloc, OwnerRef<ConnectivityCubit> connectivity,
                           ListRequest<ReversalModel> request, QWidget* parent)
    : QWidget(parent)
    , m_bloc(&bloc)
    , m_request(std::move(request))
{
    setObjectName(objectName);
    m_model = new ReversalListModel(this);
    m_list = new QListView;
    m_list->setObjectName(QStringLiteral("reversalsList"));
    m_list->setModel(m_model);
    m_list->setItemDelegate(new ReversalTile(m_list));
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setFocusPolicy(Qt::NoFocus);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->setResizeMode(QListView::Adjust);
    m_list->setUniformItemSizes(false);
    m_list->viewport()->setAutoFillBackground(false);
    m_list->setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
    m_page = new KeptListPage(QStringLiteral("reversals"), m_list, std::move(connectivity), [this] { _getReversals(); },
                              {[] { return Texts::noOrdersFound(); },
                               [] { return Texts::thePayoutsCouldNotBeRead(); }});

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_page);
    // Both connections are made before the first request, so a state emitted while that request is
    // being made already reaches onState. showState runs once by hand because nothing has changed
    // yet to trigger it.
    connect(&m_state, &KeptListState::changed, this, &ReversalsTab::showState);
    connect(&bloc, &MerchantBloc::stateEmitted, this, &ReversalsTab::onState);
    showState();
    m_request.request(bloc, true);
}

void ReversalsTab::_getReversals()
{
    // m_bloc is a QPointer and turns null when the bloc is destroyed, so a retry pressed after
    // that does nothing.
    if (m_bloc)
        m_request.request(*m_bloc, false);
}

void ReversalsTab::readAgain()
{
    if (m_bloc)
        m_request.request(*m_bloc, true);
}

ReversalsTab::View ReversalsTab::view() const
{
    switch (m_page->shown()) {
    case KeptListPage::loading: return View::loading;
    case KeptListPage::error: return View::error;
    case KeptListPage::empty: return View::empty;
    case KeptListPage::content: break;
    }
    return View::list;
}

void ReversalsTab::onState(const MerchantStatePtr& state)
{
    // A state that matches none of the three branches, such as one meant for the other tab,
    // changes nothing here.
    if (m_request.isLoading(state)) {
        m_state.readStarted();
    } else if (const std::optional<ReadFailure> failure = m_request.failure(state)) {
        m_state.readFailed(*failure);
    } else if (std::optional<std::vector<ReversalModel>> reversals = m_request.list(state)) {
        // The rows go in before readGave, since showState reads the row count: in the other order
        // a first list of 3 rows could be shown as empty.
        m_model->setReversals(*reversals);
        m_state.readGave();
    }
}

void ReversalsTab::showState()
{
    // A failed read leaves the model alone, so the count still tells whether earlier rows can stay
    // on show.
    m_page->showList(m_state, m_model->rowCount() == 0);
}

PendingReversalsTab::PendingReversalsTab(MerchantBloc& bloc, OwnerRef<ConnectivityCubit> connectivity, QWidget* parent)
    : ReversalsTab(QStringLiteral("pendingReversalsTab"), bloc, std::move(connectivity),
                   ListRequest<ReversalModel>::of<PendingReversalEvent, PendingReversalsLoadingState, PendingReversalsSuccessState,
                                                  PendingReversalsErrorState>(),
                   parent)
{
}

FinishedReversalsTab::FinishedReversalsTab(MerchantBloc& bloc, OwnerRef<ConnectivityCubit> connectivity, QWidget* parent)
    : ReversalsTab(QStringLiteral("finishedReversalsTab"), bloc, std::move(connectivity),
                   ListRequest<ReversalModel>::of<FinishedReversalsEvent, FinishedReversalsLoadingState,
                                                  FinishedReversalsSuccessState, FinishedReversalsErrorState>(),
                   parent)
{
}
