/*
 * Lays out the payouts screen: an app bar with the new-request button, a tab bar and an area
 * holding the list of the chosen tab. The bloc and the session's payout numbers are looked up
 * once, in the constructor, and then handed to the tabs and the request dialog. Changing tab
 * deletes the list shown and makes a new one, while the number picked in a dialog is kept here for
 * the next dialog.
 */
#include "app/presentation/screens/account_screens/reversals_history_screen.h"

#include "app/config/app_colors.h"
#include "app/config/app_localizations.h"
#include "app/main/root_registry.h"
#include "app/presentation/components/custom_app_bar.h"
#include "app/presentation/components/styled_label.h"
#include "app/presentation/navigation/navigator.h"
#include "app/presentation/screens/account_screens/reversal_request_dialog.h"
#include "app/presentation/screens/account_screens/reversals_tab.h"
#include "app/presentation/state/merchant_bloc.h"
#include "app/utils/globals.h"
#include "app/utils/unawaited.h"

#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <QTabBar>
#include <QVBoxLayout>

namespace {

QStringList sessionPayoutNumbers()
{
    // No session, a session without numbers and a value that cannot be read as a list of texts all
    // give an empty list.
    if (!currentAuth || !currentAuth->reversalNums)
        return {};
    return rec::textList(rec::Value(*currentAuth->reversalNums)).value_or(QStringList());
}

} // namespace

ReversalsHistoryScreen::ReversalsHistoryScreen(QWidget* parent)
    : QWidget(parent)
    , m_numbers(sessionPayoutNumbers())
{
    setObjectName(QStringLiteral("reversalsHistoryScreen"));
    RootRegistry* registry = RootRegistry::of(this);
    // Without a registered bloc m_bloc stays null: the bar and the tabs still show, but showTab
    // and _showAddDialog return at once.
    if (registry && registry->isRegistered(RootHolder::merchantBloc))
        m_bloc = &registry->get<MerchantBloc>();
    // A single number leaves nothing to choose, so it is selected from the start; with several,
    // none is selected until the merchant picks one.
    if (m_numbers.size() == 1)
        m_selected = m_numbers.first();

    m_title = styledLabel(QStringLiteral("appBarTitle"), 18, QFont::DemiBold);
    m_newRequest = new QPushButton;
    m_newRequest->setObjectName(QStringLiteral("newReversalButton"));
    m_newRequest->setFlat(true);
    m_newRequest->setCursor(Qt::PointingHandCursor);
    m_newRequest->setStyleSheet(QStringLiteral("QPushButton { color: %1; font-weight: 600; border: none; padding: 6px 10px; }")
                                    .arg(appColor.name()));
    connect(m_newRequest, &QPushButton::clicked, this, &ReversalsHistoryScreen::_showAddDialog);

    _tabCtrl = new QTabBar;
    _tabCtrl->setObjectName(QStringLiteral("reversalTabBar"));
    _tabCtrl->addTab(QString());
    _tabCtrl->addTab(QString());
    _tabCtrl->setExpanding(true);
    _tabCtrl->setDrawBase(false);
    // Every tab keeps room for the underline, so the texts stay level when the choice moves.
    _tabCtrl->setStyleSheet(QStringLiteral("QTabBar::tab { padding: 10px 20px; border: none;"
                                           " border-bottom: 3px solid transparent; font-weight: 500; }"
                                           "QTabBar::tab:selected { color: %1; border-bottom: 3px solid %1; }")
                                .arg(appColor.name()));

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(customAppBar(this, {.title = m_title, .actions = {m_newRequest}}));
    column->addWidget(_tabCtrl);
    m_tabArea = new QVBoxLayout;
    column->addLayout(m_tabArea, 1);
    // Sets the texts of the title, the button and both tabs, so it has to come after all of them
    // are made.
    retranslate();
    // QTabBar makes its first tab current as it is added and emits currentChanged then. Connecting
    // only here keeps showTab from running before m_tabArea exists, and is why the first tab is
    // shown by an explicit call.
    connect(_tabCtrl, &QTabBar::currentChanged, this, &ReversalsHistoryScreen::showTab);
    showTab(0);
}

void ReversalsHistoryScreen::showTab(int index)
{
    if (!m_bloc)
        return;
    // The tab left is not kept: each list loads again when its tab comes back.
    delete m_tab;
    // Index 0 must stay the pending list, to match the tab texts set in retranslate. The casts
    // give both branches one type, which the conditional operator needs. Deleting the former tab
    // has already taken it out of the layout.
    m_tab = index == 0 ? static_cast<ReversalsTab*>(new PendingReversalsTab(*m_bloc))
                       : static_cast<ReversalsTab*>(new FinishedReversalsTab(*m_bloc));
    m_tabArea->addWidget(m_tab);
}

void ReversalsHistoryScreen::_showAddDialog()
{
    Navigator* navigator = Navigator::of(this);
    if (!navigator || !m_bloc)
        return;
    // The dialog's callback may run after this screen is gone, so it holds a guarded pointer
    // instead of this.
    QPointer<ReversalsHistoryScreen> self(this);
    auto* dialog = new ReversalRequestDialog(*m_bloc, m_numbers, m_selected, [self](const QString& number) {
        if (self)
            self->m_selected = number;
    });
    // The dialog's result is not needed here, since the choice of number comes back through the
    // callback.
    unawaited(navigator->showModal(dialog, RouteKind::dialog, {.barrierDismissible = false}));
}

void ReversalsHistoryScreen::retranslate()
{
    const AppLocalizations& texts = AppLocalizations::of();
    m_title->setText(texts.choose(QStringLiteral("Reversement"), QStringLiteral("Resversal")));
    m_newRequest->setText(texts.choose(QStringLiteral("Nouvelle demande"), QStringLiteral("New request")));
    _tabCtrl->setTabText(0, texts.choose(QStringLiteral("En cours"), QStringLiteral("In progess")));
    _tabCtrl->setTabText(1, texts.choose(QStringLiteral("Terminé(s)"), QStringLiteral("Finished")));
}

void ReversalsHistoryScreen::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // The texts are chosen in code, so they stay in the former language until they are set again.
    if (event->type() == QEvent::LanguageChange)
        retranslate();
}
