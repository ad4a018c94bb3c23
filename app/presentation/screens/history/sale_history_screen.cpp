/*
 * Shows the point-of-sale history as tabs chosen by the user's rights, with a cash-register band
 * between the tab bar and the content. The constructor reads the rights and builds the tabs but
 * makes no content; the first show adds the band, loads the register session and fills the current
 * tab. Hiding and refused sessions only raise flags, which the next show turns into one fresh
 * read. Changed rights replace the whole outer tab control. The band's buttons start coroutines
 * that hand over to RegisterActions and report back through its busy state.
 */
#include "app/presentation/screens/history/sale_history_screen.h"

#include "app/config/app_localizations.h"
#include "app/config/app_texts.h"
#include "app/data/signed_in_session.h"
#include "app/presentation/components/custom_app_bar.h"
#include "app/presentation/components/styled_label.h"
#include "app/presentation/screens/history/all_sales.h"
#include "app/presentation/screens/register/cash_register_banner.h"
#include "app/presentation/screens/register/register_actions.h"
#include "app/presentation/screens/history/finance_history_tab.h"
#include "app/presentation/screens/history/history_tabs.h"
#include "app/presentation/screens/history/sales_by_seller.h"
#include "app/presentation/screens/history/transaction_history_list.h"
#include "app/presentation/state/automatic_cash_register_provider.h"
#include "app/presentation/state/cash_register_session_provider.h"
#include "app/utils/clock.h"
#include "app/utils/globals.h"
#include "app/data/permissions.h"
#include "app/utils/unawaited.h"

#include <QEvent>
#include <QLabel>
#include <QTabBar>
#include <QVBoxLayout>

#include <tuple>

namespace {

// A function rather than a text, so that the label is read in the language active at the time of
// the call.
std::function<QString()> todayLabel()
{
    return [] { return Texts::today(); };
}

std::function<QString()> allLabel()
{
    return [] { return Texts::all(); };
}

// The list of a cash-in or subscription inner tab.
std::function<QWidget*()> historyList(const QString& screenName)
{
    // The name is captured by value because the list is made later, when its tab needs it.
    return [screenName]() -> QWidget* {
        if (screenName == QLatin1String("TodayCashIn"))
            return new TodayCashIn;
        if (screenName == QLatin1String("AllCashIn"))
            return new AllCashIn;
        if (screenName == QLatin1String("TodaySubscriptions"))
            return new TodaySubscriptions;
        // Any name not matched above ends here, not only "AllSubscriptions".
        return new AllSubscriptions;
    };
}

// An inner group of two tabs, today's list and the list of all time.
std::function<QWidget*()> todayAndAll(const QString& objectName, const QString& today, const QString& all)
{
    return [=] {
        // The tab's own name is the list's name with its first letter lowered: "TodayCashIn" gives
        // "todayCashIn". The names must not be empty, since their first character is read.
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

SaleHistoryScreen::SaleHistoryScreen(const AppOwners& owners, QWidget* parent) : QWidget(parent), m_owners(owners)
{
    setObjectName(QStringLiteral("saleHistoryScreen"));
    // The flags must be read before buildTabs, which picks the tabs by them.
    readRights();

    m_title = styledLabel(QStringLiteral("saleHistoryTitle"), 20, QFont::Bold);
    CustomAppBarOptions bar;
    bar.title = m_title;
    bar.showBackBtn = false;
    bar.isTransparent = true;

    m_banner = new QWidget;
    m_banner->setObjectName(QStringLiteral("cashRegisterBannerSlot"));
    auto* bannerLayout = new QVBoxLayout(m_banner);
    bannerLayout->setContentsMargins(0, 0, 0, 0);
    // The slot stays hidden until the first show puts the band in it.
    m_banner->hide();

    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);
    m_column->addWidget(customAppBar(this, bar));
    m_column->addWidget(m_banner);
    buildTabs();
    // Rights refreshed later (or changed by another sign-in of the same session) show at once.
    connect(&SignedInSession::instance(), &SignedInSession::recordChanged, this, [this] {
        // Compares the rights before and after the reading, because a rebuild deletes the content
        // on screen; a record change that leaves these four alone must not disturb it.
        const auto before = std::make_tuple(_canSeeAllSellers, _canSeeCashIn, _canSeeFinance, _canSeeSubscriptions);
        readRights();
        if (before != std::make_tuple(_canSeeAllSellers, _canSeeCashIn, _canSeeFinance, _canSeeSubscriptions))
            buildTabs();
    });
    retranslate();
    // A session the backend refused (a 401) is renewed over the main screen, by an automatic
    // sign-in or the merchant's: what the history read under it is read again once it shows.
    connect(&unauthorized(), &BoolNotifier::changed, this, [this](bool refused) {
        // The flag is only raised here. It stays up when the session is renewed, and showEvent
        // reads and clears it.
        if (refused)
            m_sessionRefused = true;
    });
}

void SaleHistoryScreen::readRights()
{
    _canSeeAllSellers = can(QStringLiteral("MOB.History.AllSellers"));
    // Without a signed-in record, or with canCashIn absent from it, the tab is left out.
    _canSeeCashIn = signedInRecord() && signedInRecord()->canCashIn.value_or(false);
    _canSeeFinance = can(QStringLiteral("MOB.History.Finance"));
    _canSeeSubscriptions = can(QStringLiteral("MOB.History.Subscriptions"));
}

void SaleHistoryScreen::buildTabs()
{
    std::vector<HistoryTabs::Tab> outer;
    outer.push_back({QStringLiteral("salesTabs"), [] { return Texts::sells(); },
                     [this] { return makeSalesTabs(); }});
    if (_canSeeCashIn)
        outer.push_back({QStringLiteral("cashInTabs"), [] { return Texts::cashIn3(); },
                         todayAndAll(QStringLiteral("cashInTabs"), QStringLiteral("TodayCashIn"), QStringLiteral("AllCashIn"))});
    if (_canSeeFinance)
        outer.push_back({QStringLiteral("financeHistoryTab"), [] { return Texts::finance(); },
                         [this] { return new FinanceHistoryTab(m_owners); }});
    if (_canSeeSubscriptions)
        outer.push_back({QStringLiteral("subscriptionTabs"), [] { return Texts::subscriptions(); },
                         todayAndAll(QStringLiteral("subscriptionTabs"), QStringLiteral("TodaySubscriptions"),
                                     QStringLiteral("AllSubscriptions"))});
    // The tabs of other rights replace the ones shown (their contents go with them).
    const bool shown = _tabCtrl && _tabCtrl->content();
    if (_tabCtrl) {
        // The tab bar sits in the screen's own column, so it is a child of the screen and would
        // outlive the control. It must go first, while the control can still be asked for it.
        delete _tabCtrl->tabBar();
        delete _tabCtrl;
    }
    _tabCtrl = new HistoryTabs(HistoryTabs::Kind::primary, std::move(outer), QStringLiteral("saleHistoryTabs"));
    // Position 1 is just under the app bar. With the old bar and control gone the column holds
    // only the app bar and the band's slot, so the order comes out the same on every rebuild: app
    // bar, tabs, band, content.
    m_column->insertWidget(1, _tabCtrl->tabBar());
    m_column->addWidget(_tabCtrl, 1);
    if (shown)
        _tabCtrl->ensureContent();
    if (m_title)
        retranslate();
}

CashRegisterSessionProvider* SaleHistoryScreen::sessions() const
{
    return m_owners.cashRegisterSession.get();
}

void SaleHistoryScreen::_loadSession()
{
    // Does nothing when the application has no session holder.
    if (CashRegisterSessionProvider* holder = sessions())
        unawaited(holder->loadSession());
}

void SaleHistoryScreen::_buildSessionBanner()
{
    // Called once, from the first show. The buttons' coroutines are not awaited, so a press
    // returns at once and the band's busy state tells that a request is running.
    m_sessionBanner = new CashRegisterBanner(m_owners.automaticCashRegister.get(), sessions());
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
    // Before the first show there is no band, and the call has no effect.
    if (m_sessionBanner)
        m_sessionBanner->setBusy(running);
}

std::function<void(bool)> SaleHistoryScreen::bandRunning()
{
    // A request may end after the screen is gone. The guarded pointer is then null and the report
    // is dropped, where a captured this would be a dangling pointer.
    QPointer<SaleHistoryScreen> self(this);
    return [self](bool running) {
        if (self)
            self->setRequestRunning(running);
    };
}

QCoro::Task<> SaleHistoryScreen::_openSession()
{
    // Named: a temporary passed to a coroutine would be destroyed twice (g++ 12).
    const std::function<void(bool)> running = bandRunning();
    co_await RegisterActions::openSession(this, m_owners.cashRegisterSession.get(), running);
}

QCoro::Task<> SaleHistoryScreen::_closeSession()
{
    const std::function<void(bool)> running = bandRunning();
    co_await RegisterActions::closeSession(this, m_owners.cashRegisterSession.get(), running);
}

QCoro::Task<> SaleHistoryScreen::_showSessionSummary(CashRegisterSessionSummaryModel summary)
{
    co_await RegisterActions::showSessionSummary(this, std::move(summary));
}

QCoro::Task<> SaleHistoryScreen::_addCashTransaction(FinanceType type)
{
    // The busy callback lives in this coroutine's frame, so it lasts until the awaited action has
    // finished.
    const std::function<void(bool)> running = bandRunning();
    co_await RegisterActions::addCashMovement(this, m_owners.cashRegisterSession.get(), type, running);
}

QWidget* SaleHistoryScreen::makeSalesTabs()
{
    std::vector<HistoryTabs::Tab> inner;
    inner.push_back({QStringLiteral("allSales"), allLabel(), [this] { return new AllSales(m_owners); }});
    if (_canSeeAllSellers)
        inner.push_back({QStringLiteral("salesBySeller"), [] { return Texts::bySeller(); },
                         [] { return new SalesBySeller; }});
    auto* tabs = new HistoryTabs(HistoryTabs::Kind::secondary, std::move(inner), QStringLiteral("salesTabs"));
    // Connected before ensureContent so that the first content is noticed too. The cast gives null
    // for the seller list, so m_allSales is set only while the all-sales list is the latest
    // content made.
    connect(tabs, &HistoryTabs::contentMade, this, [this](int, QWidget* content) { m_allSales = qobject_cast<AllSales*>(content); });
    tabs->ensureContent();
    return tabs;
}

HistoryTabs* SaleHistoryScreen::salesTabs() const
{
    // Gives null when the outer tab has no content or its content is not a tab group, as with the
    // finance tab.
    return qobject_cast<HistoryTabs*>(_tabCtrl->content());
}

void SaleHistoryScreen::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The main screen makes its screens ahead of time, so the work waits for this first show. The
    // band is built before the session is asked for.
    if (!m_started) {
        m_started = true;
        _buildSessionBanner();
        _loadSession();
    } else if (m_leftForAnotherTab || m_sessionRefused) {
        // Back on the history: what other screens and tills did meanwhile (a sale paid, a new
        // sale, the register opened or closed), or what a refused session could not read, is
        // read again.
        _loadSession();
        // The pointer clears itself when the list is deleted. A list that is still there, as after
        // a refused session without a change of tab, is reloaded; otherwise ensureContent below
        // provides a new one.
        if (m_allSales)
            m_allSales->reloadData();
    }
    // Both reasons are used up by this show, so a later return from a page opened over the main
    // screen reads nothing again.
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
    // Content is kept when only a parent was hidden, so a page opened on top does not cost the
    // user the list.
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
    m_title->setText(Texts::history());
    _tabCtrl->retranslate();
    // The inner groups are reached as descendants of the outer control, so only those that exist
    // now are updated.
    for (auto* inner : _tabCtrl->findChildren<HistoryTabs*>())
        inner->retranslate();
}
