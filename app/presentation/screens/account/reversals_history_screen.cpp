#include "app/presentation/screens/account/reversals_history_screen.h"

#include "app/config/app_colors.h"
#include "app/config/app_localizations.h"
#include "app/config/app_texts.h"
#include "app/presentation/components/custom_app_bar.h"
#include "app/presentation/components/styled_label.h"
#include "app/presentation/components/write_follower.h"
#include "app/presentation/navigation/navigator.h"
#include "app/presentation/screens/account/payout_ledger.h"
#include "app/presentation/screens/account/reversal_request_dialog.h"
#include "app/presentation/screens/account/reversals_tab.h"
#include "app/presentation/components/snack_bar.h"
#include "app/data/writes/write_notices.h"
#include "app/presentation/state/account_balance_holder.h"
#include "app/presentation/state/merchant_bloc.h"
#include "app/presentation/state/own_request.h"
#include "app/utils/globals.h"
#include "app/utils/unawaited.h"
#include "app/data/signed_in_session.h"

#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <QTabBar>
#include <QVBoxLayout>

namespace {

const QColor kPayoutFiledGreen = QColor::fromRgba(0xFF4CAF50);
constexpr std::chrono::milliseconds kPayoutFiledDuration{7000};

QStringList sessionPayoutNumbers()
{
    if (!signedInRecord() || !signedInRecord()->reversalNums)
        return {};
    return rec::textList(rec::Value(*signedInRecord()->reversalNums)).value_or(QStringList());
}

} // namespace

ReversalsHistoryScreen::ReversalsHistoryScreen(const AppOwners& owners, QWidget* parent)
    : QWidget(parent)
    , m_owners(owners)
    , m_bloc(owners.merchantBloc.get())
    , m_numbers(sessionPayoutNumbers())
{
    setObjectName(QStringLiteral("reversalsHistoryScreen"));
    if (m_numbers.size() == 1)
        m_selected = m_numbers.first();
    m_ledger = m_bloc ? &PayoutLedger::of(*m_bloc) : nullptr;
    m_payout = m_ledger ? &m_ledger->request() : new OwnRequest(this);
    m_pendingAfterPayout = new OwnRequest(this);
    // What becomes of a payout is told by the record, whichever screen or look-up settles it.
    if (m_ledger) {
        connect(m_ledger, &PayoutLedger::stillUnknown, this, &ReversalsHistoryScreen::tellUnknown);
        connect(m_ledger, &PayoutLedger::notFiled, this, [this](const QString& message) { snackBar(this, message); });
        connect(m_ledger->payouts(), &WriteFollower::settled, this, &ReversalsHistoryScreen::onPayoutSettled);
    }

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
    retranslate();
    connect(_tabCtrl, &QTabBar::currentChanged, this, &ReversalsHistoryScreen::showTab);
    showTab(0);
}

void ReversalsHistoryScreen::showTab(int index)
{
    if (!m_bloc)
        return;
    if (index < 0 || index > 1)
        return;
    // Each list is kept with what it showed and read again when its tab comes back (a tab is
    // read as it is made).
    ReversalsTab*& tab = m_tabs[index];
    const bool made = tab != nullptr;
    if (!made) {
        tab = index == 0 ? static_cast<ReversalsTab*>(new PendingReversalsTab(*m_bloc, m_owners.connectivity))
                         : static_cast<ReversalsTab*>(new FinishedReversalsTab(*m_bloc, m_owners.connectivity));
        m_tabArea->addWidget(tab);
    }
    if (m_tab && m_tab != tab)
        m_tab->hide();
    m_tab = tab;
    m_tab->show();
    if (made)
        m_tab->readAgain();
}

bool ReversalsHistoryScreen::isPayoutRunning() const
{
    return m_payout->isRunning() || (m_ledger && m_ledger->isLookingUp());
}

bool ReversalsHistoryScreen::isPayoutUnknown() const
{
    const std::optional<UnsettledWrite> write = PayoutLedger::unsettled();
    return write && !write->inFlight;
}

void ReversalsHistoryScreen::_showAddDialog()
{
    Navigator* navigator = Navigator::of(this);
    if (!navigator || !m_bloc)
        return;
    if (const std::optional<UnsettledWrite> write = PayoutLedger::unsettled(); write && !write->inFlight) {
        // No new request while one is unknown: it is looked up again instead.
        snackBar(this, unsettledWriteNotice(*write));
        if (m_ledger)
            m_ledger->lookUpNow();
        return;
    }
    // The amount is checked against the balance as it stands now, not as it was read earlier.
    unawaited(AccountBalanceHolder::instance().refresh());
    QPointer<ReversalsHistoryScreen> self(this);
    auto* dialog = new ReversalRequestDialog(
        *m_payout, m_numbers, m_selected,
        [self](const QString& number) {
            if (self)
                self->m_selected = number;
        },
        [self](qint64 amount, std::optional<QString> number) {
            if (self)
                self->sendPayout(amount, std::move(number));
        });
    unawaited(navigator->showModal(dialog, RouteKind::dialog, {.barrierDismissible = false}));
}

void ReversalsHistoryScreen::sendPayout(qint64 amount, std::optional<QString> number)
{
    if (isPayoutRunning() || !m_ledger)
        return;
    // What tells the payout among the pending ones is read by the pipeline just before it is sent.
    PayoutAttempt attempt;
    attempt.amount = amount;
    attempt.number = std::move(number);
    switch (m_ledger->send(attempt)) {
    case PayoutLedger::Sent::sent:
        return;
    case PayoutLedger::Sent::unsettled:
        if (const std::optional<UnsettledWrite> write = PayoutLedger::unsettled())
            snackBar(this, unsettledWriteNotice(*write));
        return;
    }
}

void ReversalsHistoryScreen::reloadPendingAfterPayout()
{
    // Through the machine: the "En cours" tab shows it too. A reload already running was asked
    // for before this payout: its end asks again.
    const int accepted = m_acceptedPayouts;
    m_pendingAfterPayout->start(m_bloc, PendingReversalEvent(), [this, accepted](const MerchantStatePtr&) {
        if (accepted != m_acceptedPayouts)
            reloadPendingAfterPayout();
    });
}

void ReversalsHistoryScreen::onPayoutSettled(const UnsettledWrite&, WriteOutcome outcome, const rec::Json& held)
{
    const auto heldText = [&held](const char* key) {
        const auto value = held.find(key);
        return value != held.end() && value->is_string() ? QString::fromStdString(value->get<std::string>()) : QString();
    };
    if (outcome == WriteOutcome::notDone) {
        // This session's own request tells its refusal itself, in the backend's words.
        if (m_payout->isRunning())
            return;
        const QString refusal = heldText("refusal");
        snackBar(this, !refusal.isEmpty() ? refusal
                                          : Texts::thePayoutRequestWasNotFiled());
        return;
    }
    // Filed: the "En cours" tab lists it.
    ++m_acceptedPayouts;
    reloadPendingAfterPayout();
    const QString found = heldText("found");
    if (found == QLatin1String("ambiguous")) {
        // Shown what is pending, the merchant decides.
        snackBar(this, Texts::aPayoutOfThisAmountIs());
        return;
    }
    if (found == QLatin1String("amongFinished")) {
        // Paid out already, or an earlier one of the same amount: the merchant decides.
        snackBar(this, Texts::aPayoutOfThisAmountIs2());
        return;
    }
    const QString message = heldText("message");
    snackBar(this, found.isEmpty() ? message : Texts::yourPayoutRequestWasFiled(),
             {.bgColor = kPayoutFiledGreen, .textColor = Qt::white, .duration = kPayoutFiledDuration});
}

void ReversalsHistoryScreen::tellUnknown(const UnsettledWrite& write, const QString& failure)
{
    // Not found yet: the backend may still be filing it. Nothing may be offered again before the
    // record settles it.
    const QString notice = unsettledWriteNotice(write);
    snackBar(this, failure.isEmpty() ? notice : failure + QStringLiteral(". ") + notice);
}

void ReversalsHistoryScreen::retranslate()
{
    m_title->setText(Texts::reversal());
    m_newRequest->setText(Texts::newRequest());
    _tabCtrl->setTabText(0, Texts::inProgressTab());
    _tabCtrl->setTabText(1, Texts::finished());
}

void ReversalsHistoryScreen::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        retranslate();
}
