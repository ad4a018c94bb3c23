#include "app/presentation/screens/history/sale_history_screen.h"

#include "app/config/app_localizations.h"
#include "app/main/root_registry.h"
#include "app/presentation/components/custom_app_bar.h"
#include "app/presentation/components/styled_label.h"
#include "app/data/local_storage.h"
#include "app/data/requests/api_requests.h"
#include "app/data/storage_keys.h"
#include "app/data/writes/unsettled_writes.h"
#include "app/presentation/components/alert_dialog_box.h"
#include "app/presentation/components/snack_bar.h"
#include "app/presentation/navigation/navigator.h"
#include "app/presentation/screens/history/all_sales.h"
#include "app/presentation/screens/register/cash_register_banner.h"
#include "app/presentation/screens/history/finance_history_tab.h"
#include "app/presentation/screens/history/history_tabs.h"
#include "app/presentation/screens/history/sales_by_seller.h"
#include "app/presentation/screens/history/transaction_history_list.h"
#include "app/presentation/screens/register/session_amount_sheet.h"
#include "app/presentation/screens/register/session_summary_dialog.h"
#include "app/presentation/state/automatic_cash_register_provider.h"
#include "app/presentation/state/cash_register_session_provider.h"
#include "app/utils/clock.h"
#include "app/utils/globals.h"
#include "app/utils/permissions.h"
#include "app/utils/unawaited.h"

#include <QEvent>
#include <QLabel>
#include <QTabBar>
#include <QVBoxLayout>

namespace {

std::function<QString()> label(const QString& french, const QString& english)
{
    return [french, english] { return AppLocalizations::of().choose(french, english); };
}

std::function<QString()> todayLabel()
{
    return label(QStringLiteral("Aujourd'hui"), QStringLiteral("Today"));
}

std::function<QString()> allLabel()
{
    return label(QStringLiteral("Tous"), QStringLiteral("All"));
}

// The list of a cash-in or subscription inner tab.
std::function<QWidget*()> historyList(const QString& screenName)
{
    return [screenName]() -> QWidget* {
        if (screenName == QLatin1String("TodayCashIn"))
            return new TodayCashIn;
        if (screenName == QLatin1String("AllCashIn"))
            return new AllCashIn;
        if (screenName == QLatin1String("TodaySubscriptions"))
            return new TodaySubscriptions;
        return new AllSubscriptions;
    };
}

// An inner group of two tabs, today's list and the list of all time.
std::function<QWidget*()> todayAndAll(const QString& objectName, const QString& today, const QString& all)
{
    return [=] {
        auto* tabs = new HistoryTabs(HistoryTabs::Kind::secondary,
                                     {{today.at(0).toLower() + today.mid(1), todayLabel(), historyList(today)},
                                      {all.at(0).toLower() + all.mid(1), allLabel(), historyList(all)}},
                                     objectName);
        tabs->ensureContent();
        return tabs;
    };
}

} // namespace

AllSales* SaleHistoryScreen::allSales() const
{
    return m_allSales;
}

SaleHistoryScreen::SaleHistoryScreen(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("saleHistoryScreen"));
    _canSeeAllSellers = can(QStringLiteral("MOB.History.AllSellers"));
    _canSeeCashIn = currentAuth && currentAuth->canCashIn.value_or(false);
    _canSeeFinance = can(QStringLiteral("MOB.History.Finance"));
    _canSeeSubscriptions = can(QStringLiteral("MOB.History.Subscriptions"));

    std::vector<HistoryTabs::Tab> outer;
    outer.push_back({QStringLiteral("salesTabs"), label(QStringLiteral("Ventes"), QStringLiteral("Sells")),
                     [this] { return makeSalesTabs(); }});
    if (_canSeeCashIn)
        outer.push_back({QStringLiteral("cashInTabs"), label(QStringLiteral("Encaissements"), QStringLiteral("Cash in")),
                         todayAndAll(QStringLiteral("cashInTabs"), QStringLiteral("TodayCashIn"), QStringLiteral("AllCashIn"))});
    if (_canSeeFinance)
        outer.push_back({QStringLiteral("financeHistoryTab"), label(QStringLiteral("Finance"), QStringLiteral("Finance")),
                         [] { return new FinanceHistoryTab; }});
    if (_canSeeSubscriptions)
        outer.push_back({QStringLiteral("subscriptionTabs"), label(QStringLiteral("Souscriptions"), QStringLiteral("Subscriptions")),
                         todayAndAll(QStringLiteral("subscriptionTabs"), QStringLiteral("TodaySubscriptions"),
                                     QStringLiteral("AllSubscriptions"))});
    _tabCtrl = new HistoryTabs(HistoryTabs::Kind::primary, std::move(outer), QStringLiteral("saleHistoryTabs"));

    m_title = styledLabel(QStringLiteral("saleHistoryTitle"), 20, QFont::Bold);
    CustomAppBarOptions bar;
    bar.title = m_title;
    bar.showBackBtn = false;
    bar.isTransparent = true;

    m_banner = new QWidget;
    m_banner->setObjectName(QStringLiteral("cashRegisterBannerSlot"));
    auto* bannerLayout = new QVBoxLayout(m_banner);
    bannerLayout->setContentsMargins(0, 0, 0, 0);
    m_banner->hide();

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(customAppBar(this, bar));
    column->addWidget(_tabCtrl->tabBar());
    column->addWidget(m_banner);
    column->addWidget(_tabCtrl, 1);
    retranslate();
    // A session the backend refused (a 401) is renewed over the main screen, by an automatic
    // sign-in or the merchant's: what the history read under it is read again once it shows.
    connect(&unauthorized(), &BoolNotifier::changed, this, [this](bool refused) {
        if (refused)
            m_sessionRefused = true;
    });
}

CashRegisterSessionProvider* SaleHistoryScreen::sessions() const
{
    RootRegistry* registry = RootRegistry::of(this);
    if (registry && registry->isRegistered(RootHolder::cashRegisterSessionProvider))
        return &registry->get<CashRegisterSessionProvider>();
    return nullptr;
}

void SaleHistoryScreen::_loadSession()
{
    if (CashRegisterSessionProvider* holder = sessions())
        unawaited(holder->loadSession());
}

void SaleHistoryScreen::_buildSessionBanner()
{
    RootRegistry* registry = RootRegistry::of(this);
    AutomaticCashRegisterProvider* automatic = nullptr;
    if (registry && registry->isRegistered(RootHolder::automaticCashRegisterProvider))
        automatic = &registry->get<AutomaticCashRegisterProvider>();
    m_sessionBanner = new CashRegisterBanner(automatic, sessions());
    m_banner->layout()->addWidget(m_sessionBanner);
    m_banner->show();
    connect(m_sessionBanner, &CashRegisterBanner::openPressed, this, [this] { unawaited(_openSession()); });
    connect(m_sessionBanner, &CashRegisterBanner::checkPressed, this, [this] { _loadSession(); });
    connect(m_sessionBanner, &CashRegisterBanner::closePressed, this, [this] { unawaited(_closeSession()); });
    connect(m_sessionBanner, &CashRegisterBanner::depositPressed, this,
            [this] { unawaited(_addCashTransaction(FinanceType::recettes)); });
    connect(m_sessionBanner, &CashRegisterBanner::withdrawalPressed, this,
            [this] { unawaited(_addCashTransaction(FinanceType::depenses)); });
}

void SaleHistoryScreen::setRequestRunning(bool running)
{
    if (m_sessionBanner)
        m_sessionBanner->setBusy(running);
}

void SaleHistoryScreen::showFailure()
{
    snackBar(this, AppLocalizations::of().choose(QStringLiteral("Une erreur est survenue. Veuillez réessayer s'il vous plaît."),
                                                 QStringLiteral("Something went wrong. Please try again.")));
}

QCoro::Task<> SaleHistoryScreen::_openSession()
{
    Navigator* navigator = Navigator::of(this);
    if (!navigator || RegisterWrites::heldBack(this, RegisterWrites::registerTarget()))
        co_return;
    QPointer<SaleHistoryScreen> self(this);
    auto* sheet = new CashCountSheet([self](CashCountSheet::Count count) -> QCoro::Task<WriteOutcome> {
        if (!self)
            co_return WriteOutcome::notDone;
        co_return co_await self->openCounted(std::move(count));
    });
    ModalOptions options;
    options.sheetHeight = 0.92;
    co_await navigator->showModal(sheet, RouteKind::bottomSheet, options);
}

QCoro::Task<WriteOutcome> SaleHistoryScreen::openCounted(CashCountSheet::Count count)
{
    const AppLocalizations& l = AppLocalizations::of();
    const QString deviceId = currentAuth ? currentAuth->deviceId.value_or(QString()) : QString();
    if (deviceId.isEmpty()) {
        snackBar(this, l.choose(QStringLiteral("Identifiant du terminal introuvable. Veuillez vous reconnecter."),
                                QStringLiteral("Terminal ID not found. Please log in again.")));
        co_return WriteOutcome::notDone;
    }
    CashRegisterSessionProvider* holder = sessions();
    if (!holder)
        co_return WriteOutcome::notDone;
    QPointer<SaleHistoryScreen> self(this);
    const std::optional<qint64> entry = RegisterWrites::enter(this, UnsettledKind::registerOpen, RegisterWrites::registerTarget(),
                                                              RegisterWrites::openingIdentity(holder->currentSession()));
    if (!entry)
        co_return RegisterWrites::notEntered(RegisterWrites::registerTarget());
    setRequestRunning(true);
    // Named values only inside a co_await expression (g++ 12 destroys a temporary argument twice).
    const LocalStorage storage(StorageKeys::sessionDenominationDetails);
    const QVariant stored = rec::dump(count.denominations);
    co_await storage.setData(stored);
    const WriteLookUp<CashRegisterSessionModel> opened =
        co_await holder->openSession(count.denominations, deviceId, count.notes, count.total);
    WriteOutcome lookedUp = WriteOutcome::unknown;
    if (self && opened.outcome == WriteOutcome::unknown) {
        // Its reply was lost: the current session, asked again, tells whether it opened.
        const WriteLookUp<CashRegisterSessionModel> current = co_await holder->recheckSession(Clock::system());
        if (current.outcome == WriteOutcome::done)
            lookedUp = current.record->isOpen() ? WriteOutcome::done : WriteOutcome::notDone;
        else
            lookedUp = current.outcome;
    }
    const WriteOutcome outcome = RegisterWrites::conclude(*entry, opened.outcome, lookedUp);
    if (!self)
        co_return outcome;
    setRequestRunning(false);
    switch (outcome) {
    case WriteOutcome::done:
        snackBar(this, l.choose(QStringLiteral("Session ouverte"), QStringLiteral("Session opened")), messageOptions(MessageKind::success));
        break;
    case WriteOutcome::notDone:
        showFailure();
        break;
    case WriteOutcome::unknown:
        RegisterWrites::heldBack(this, RegisterWrites::registerTarget());
        break;
    }
    co_return outcome;
}

QCoro::Task<> SaleHistoryScreen::_closeSession()
{
    Navigator* navigator = Navigator::of(this);
    CashRegisterSessionProvider* holder = sessions();
    if (!navigator || !holder || !holder->currentSession() || RegisterWrites::heldBack(this, RegisterWrites::registerTarget()))
        co_return;
    const AppLocalizations& l = AppLocalizations::of();
    QPointer<SaleHistoryScreen> self(this);
    auto closed = std::make_shared<std::optional<CashRegisterSessionSummaryModel>>();
    auto* sheet = new SessionAmountSheet(
        {QStringLiteral("closeSessionSheet"), l.choose(QStringLiteral("Fermer la session de caisse"), QStringLiteral("Close cash register session")),
         l.choose(QStringLiteral("Montant compté en caisse"), QStringLiteral("Counted cash amount")), QStringLiteral("Notes")},
        &SessionAmountSheet::checkCountedAmount,
        [self, closed](double amount, std::optional<QString> notes) -> QCoro::Task<WriteOutcome> {
            if (!self)
                co_return WriteOutcome::notDone;
            co_return co_await self->closeCounted(amount, std::move(notes), closed);
        });
    sheet->setUnsettledTarget(RegisterWrites::registerTarget());
    co_await navigator->showModal(sheet, RouteKind::bottomSheet);
    // Only this close's summary, once its sheet has gone.
    if (self && *closed) {
        const CashRegisterSessionSummaryModel summary = **closed;
        co_await _showSessionSummary(summary);
    }
}

QCoro::Task<WriteOutcome> SaleHistoryScreen::closeCounted(double amount, std::optional<QString> notes,
                                                          std::shared_ptr<std::optional<CashRegisterSessionSummaryModel>> closed)
{
    CashRegisterSessionProvider* holder = sessions();
    if (!holder)
        co_return WriteOutcome::notDone;
    QPointer<SaleHistoryScreen> self(this);
    const std::optional<CashRegisterSessionModel> closing = holder->currentSession();
    const std::optional<qint64> entry = RegisterWrites::enter(this, UnsettledKind::registerClose, RegisterWrites::registerTarget(),
                                                              RegisterWrites::closingIdentity(closing));
    if (!entry)
        co_return RegisterWrites::notEntered(RegisterWrites::registerTarget());
    setRequestRunning(true);
    const WriteLookUp<CashRegisterSessionSummaryModel> summary = co_await holder->closeSession(amount, std::move(notes));
    WriteOutcome lookedUp = WriteOutcome::unknown;
    if (self && summary.outcome == WriteOutcome::unknown) {
        // Its reply was lost: the current session, asked again, tells whether it closed.
        const WriteLookUp<CashRegisterSessionModel> current = co_await holder->recheckSession(Clock::system());
        lookedUp = closedByNow(closing, current);
    }
    const WriteOutcome outcome = RegisterWrites::conclude(*entry, summary.outcome, lookedUp);
    if (!self)
        co_return outcome;
    setRequestRunning(false);
    switch (outcome) {
    case WriteOutcome::done:
        if (summary.record)
            *closed = summary.record; // shown once the sheet is gone
        else
            snackBar(this, SessionOutcomeTexts::closedWithoutSummary(), messageOptions(MessageKind::success));
        break;
    case WriteOutcome::notDone:
        showFailure();
        break;
    case WriteOutcome::unknown:
        RegisterWrites::heldBack(this, RegisterWrites::registerTarget());
        break;
    }
    co_return outcome;
}

QCoro::Task<> SaleHistoryScreen::_showSessionSummary(CashRegisterSessionSummaryModel summary)
{
    if (Navigator* navigator = Navigator::of(this))
        co_await navigator->showModal(sessionSummaryDialog(summary), RouteKind::dialog);
}

QCoro::Task<> SaleHistoryScreen::_addCashTransaction(FinanceType type)
{
    const AppLocalizations& l = AppLocalizations::of();
    Navigator* navigator = Navigator::of(this);
    CashRegisterSessionProvider* holder = sessions();
    if (!navigator)
        co_return;
    if (!holder || !holder->currentSession()) {
        snackBar(this, l.choose(QStringLiteral("Aucune session ouverte pour cette opération."),
                                QStringLiteral("No open session for this operation.")));
        co_return;
    }
    // No other deposit or withdrawal in the session while one is unknown.
    const QString target = RegisterWrites::sessionTarget(holder->currentSession()->id);
    if (RegisterWrites::heldBack(this, target))
        co_return;
    const bool deposit = type == FinanceType::recettes;
    QPointer<SaleHistoryScreen> self(this);
    auto* sheet = new SessionAmountSheet(
        {QStringLiteral("cashMovementSheet"),
         deposit ? l.choose(QStringLiteral("Dépôt en caisse"), QStringLiteral("Cash deposit"))
                 : l.choose(QStringLiteral("Retrait de caisse"), QStringLiteral("Cash withdrawal")),
         l.choose(QStringLiteral("Montant"), QStringLiteral("Amount")), QStringLiteral("Description")},
        &SessionAmountSheet::checkMovementAmount, [self, type](double amount, std::optional<QString> description) -> QCoro::Task<WriteOutcome> {
            if (!self)
                co_return WriteOutcome::notDone;
            co_return co_await self->sendMovement(type, amount, std::move(description));
        });
    sheet->setUnsettledTarget(target);
    co_await navigator->showModal(sheet, RouteKind::bottomSheet);
}

QCoro::Task<WriteOutcome> SaleHistoryScreen::sendMovement(FinanceType type, double amount, std::optional<QString> description)
{
    CashRegisterSessionProvider* holder = sessions();
    if (!holder || !holder->currentSession())
        co_return WriteOutcome::notDone;
    QPointer<SaleHistoryScreen> self(this);
    const QString sessionId = holder->currentSession()->id;
    const rec::Number sent = amount;
    const bool deposit = type == FinanceType::recettes;
    const QString kind = deposit ? QStringLiteral("Deposit") : QStringLiteral("Withdrawal");
    setRequestRunning(true);
    // The operations listed before it: a look-up tells it from an earlier one alike by them.
    const std::optional<std::vector<BeneficiaryFinanceModel>> listedBefore = co_await ApiRequests::getFinances();
    if (!self)
        co_return WriteOutcome::notDone;
    const std::optional<qint64> entry =
        RegisterWrites::enter(this, deposit ? UnsettledKind::registerDeposit : UnsettledKind::registerWithdrawal,
                              RegisterWrites::sessionTarget(sessionId),
                              RegisterWrites::movementIdentity(sessionId, kind, amount, description, listedBefore));
    if (!entry) {
        setRequestRunning(false);
        co_return RegisterWrites::notEntered(RegisterWrites::sessionTarget(sessionId));
    }
    const WriteLookUp<BeneficiaryFinanceModel> recorded = co_await ApiRequests::sendCashRegisterTransaction(sent, description, kind);
    WriteLookUp<rec::Json> found = WriteLookUp<rec::Json>::noAnswer();
    if (recorded.outcome == WriteOutcome::unknown) {
        // Its reply was lost: it is looked up among the finance operations.
        const std::optional<UnsettledWrite> write = UnsettledWrites::instance().find(*entry);
        auto lookUp = [write] { return RegisterWrites::lookUpMovement(*write); };
        if (write)
            found = co_await lookUpWrite<rec::Json>(lookUp, WriteLookUpPauses::standard(), Clock::system());
    }
    const WriteOutcome outcome =
        RegisterWrites::conclude(*entry, recorded.outcome, found.outcome,
                                 recorded.record ? recorded.record->toMap() : found.record.value_or(rec::Json()));
    if (!self)
        co_return outcome;
    setRequestRunning(false);
    const AppLocalizations& l = AppLocalizations::of();
    switch (outcome) {
    case WriteOutcome::done:
        snackBar(this, l.choose(QStringLiteral("Opération enregistrée"), QStringLiteral("Operation saved")), messageOptions(MessageKind::success));
        break;
    case WriteOutcome::notDone:
        showFailure();
        break;
    case WriteOutcome::unknown:
        // It may have been recorded: nothing is sent again in this session until the record settles it.
        RegisterWrites::heldBack(this, RegisterWrites::sessionTarget(sessionId));
        break;
    }
    co_return outcome;
}

QWidget* SaleHistoryScreen::makeSalesTabs()
{
    std::vector<HistoryTabs::Tab> inner;
    inner.push_back({QStringLiteral("allSales"), allLabel(), [] { return new AllSales; }});
    if (_canSeeAllSellers)
        inner.push_back({QStringLiteral("salesBySeller"), label(AppLocalizations::of().choose(QStringLiteral("Par vendeur"), QStringLiteral("By seller")), QStringLiteral("By seller")),
                         [] { return new SalesBySeller; }});
    auto* tabs = new HistoryTabs(HistoryTabs::Kind::secondary, std::move(inner), QStringLiteral("salesTabs"));
    connect(tabs, &HistoryTabs::contentMade, this, [this](int, QWidget* content) { m_allSales = qobject_cast<AllSales*>(content); });
    tabs->ensureContent();
    return tabs;
}

HistoryTabs* SaleHistoryScreen::salesTabs() const
{
    return qobject_cast<HistoryTabs*>(_tabCtrl->content());
}

void SaleHistoryScreen::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!m_started) {
        m_started = true;
        _buildSessionBanner();
        _loadSession();
    } else if (m_leftForAnotherTab || m_sessionRefused) {
        // Back on the history: what other screens and tills did meanwhile (a sale paid, a new
        // sale, the register opened or closed), or what a refused session could not read, is
        // read again.
        _loadSession();
        if (m_allSales)
            m_allSales->reloadData();
    }
    m_leftForAnotherTab = false;
    m_sessionRefused = false;
    _tabCtrl->ensureContent();
}

void SaleHistoryScreen::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // Hidden itself: another tab of the main screen took its place (a page pushed over the main
    // screen hides it only with its parent, and its own return reads what it changed). Its
    // content goes with the sales it held; coming back makes it anew.
    m_leftForAnotherTab = isHidden();
    if (m_leftForAnotherTab)
        _tabCtrl->releaseContent();
}

void SaleHistoryScreen::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}

void SaleHistoryScreen::retranslate()
{
    m_title->setText(AppLocalizations::of().choose(QStringLiteral("Historique"), QStringLiteral("History")));
    _tabCtrl->retranslate();
    for (auto* inner : _tabCtrl->findChildren<HistoryTabs*>())
        inner->retranslate();
}
