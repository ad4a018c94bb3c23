#include "app/presentation/screens/account/reversals_tab.h"

#include "app/config/app_localizations.h"
#include "app/presentation/components/custom_error_widget.h"
#include "app/presentation/components/loader.h"
#include "app/presentation/components/reversal_tile.h"
#include "app/presentation/state/merchant_bloc.h"

#include <QEvent>
#include <QLabel>
#include <QListView>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

template <typename Event, typename Kind>
ReversalsTab::States statesOf()
{
    return {
        [](MerchantBloc& bloc) { bloc.add(Event()); },
        [](const MerchantStatePtr& s) { return bool(stateAs<RequestState<Kind, RequestPhase::loading>>(s)); },
        [](const MerchantStatePtr& s) { return bool(stateAs<RequestState<Kind, RequestPhase::error>>(s)); },
        [](const MerchantStatePtr& s) -> const std::vector<ReversalModel>* {
            const auto* success = stateAs<RequestState<Kind, RequestPhase::success>>(s);
            return success ? &success->data : nullptr;
        },
    };
}

} // namespace

ReversalsTab::ReversalsTab(const QString& objectName, MerchantBloc& bloc, States states, QWidget* parent)
    : QWidget(parent)
    , m_bloc(&bloc)
    , m_states(std::move(states))
{
    setObjectName(objectName);
    m_pages = new QStackedWidget;
    m_pages->addWidget(new QWidget);
    auto* loading = new QWidget;
    auto* loadingColumn = new QVBoxLayout(loading);
    loadingColumn->addWidget(loader(), 0, Qt::AlignCenter);
    m_pages->addWidget(loading);
    m_pages->addWidget(new CustomErrorWidget([this] { _getReversals(); }));
    m_empty = new QLabel;
    m_empty->setObjectName(QStringLiteral("reversalsEmpty"));
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setWordWrap(true);
    QFont font = m_empty->font();
    font.setPixelSize(18);
    font.setBold(true);
    m_empty->setFont(font);
    m_pages->addWidget(m_empty);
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
    m_pages->addWidget(m_list);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_pages);
    connect(&bloc, &MerchantBloc::stateEmitted, this, &ReversalsTab::onState);
    retranslate();
    _getReversals();
}

void ReversalsTab::_getReversals()
{
    if (m_bloc)
        m_states.load(*m_bloc);
}

ReversalsTab::View ReversalsTab::view() const
{
    return View(m_pages->currentIndex());
}

void ReversalsTab::onState(const MerchantStatePtr& state)
{
    if (m_states.isLoading(state)) {
        m_pages->setCurrentIndex(int(View::loading));
    } else if (m_states.isError(state)) {
        m_pages->setCurrentIndex(int(View::error));
    } else if (const std::vector<ReversalModel>* reversals = m_states.list(state)) {
        m_model->setReversals(*reversals);
        m_pages->setCurrentIndex(int(reversals->empty() ? View::empty : View::list));
    }
}

void ReversalsTab::retranslate()
{
    m_empty->setText(AppLocalizations::of().choose(QStringLiteral("Aucune commande trouvée."), QStringLiteral("No orders found.")));
}

void ReversalsTab::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        retranslate();
}

PendingReversalsTab::PendingReversalsTab(MerchantBloc& bloc, QWidget* parent)
    : ReversalsTab(QStringLiteral("pendingReversalsTab"), bloc, statesOf<PendingReversalEvent, PendingReversalsKind>(), parent)
{
}

FinishedReversalsTab::FinishedReversalsTab(MerchantBloc& bloc, QWidget* parent)
    : ReversalsTab(QStringLiteral("finishedReversalsTab"), bloc, statesOf<FinishedReversalsEvent, FinishedReversalsKind>(), parent)
{
}
