/*
 * Builds the history screen as two levels of tabs, the outer ones picked from the user's rights in
 * the constructor. Tabs are described by an id, a label function and a content function, so
 * neither texts nor lists are fixed when the description is made. The first show event loads the
 * session and has the outer tabs make their content; the inner groups make theirs as they are
 * built. A language change runs retranslate over both levels.
 */
#include "app/presentation/screens/home_tabs/pos/sale_history_screen.h"

#include "app/config/app_localizations.h"
#include "app/main/root_registry.h"
#include "app/presentation/components/custom_app_bar.h"
#include "app/presentation/components/styled_label.h"
#include "app/presentation/screens/home_tabs/pos/all_sales.h"
#include "app/presentation/screens/home_tabs/pos/history_tabs.h"
#include "app/presentation/screens/home_tabs/pos/sales_by_seller.h"
#include "app/presentation/screens/home_tabs/pos/transaction_history_list.h"
#include "app/utils/cash_register_session_provider.h"
#include "app/utils/globals.h"
#include "app/utils/permissions.h"
#include "app/utils/unawaited.h"

#include <QEvent>
#include <QLabel>
#include <QTabBar>
#include <QVBoxLayout>

namespace {

// Returns a function instead of a text, so each call picks the wording for the language active at
// that moment.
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

std::function<QWidget*()> placeholder(const QString& screenName)
{
    return [screenName] { return historyPlaceholder(screenName); };
}

// The list of a cash-in or subscription inner tab.
std::function<QWidget*()> historyList(const QString& screenName)
{
    // The names are matched exactly, and one that matches none of the three tests gives
    // AllSubscriptions.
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
    // Captures by value, because the function runs later, when the parameters of todayAndAll no
    // longer exist.
    return [=] {
        auto* tabs = new HistoryTabs(HistoryTabs::Kind::secondary,
                                     {{today.at(0).toLower() + today.mid(1), todayLabel(), historyList(today)},
                                      {all.at(0).toLower() + all.mid(1), allLabel(), historyList(all)}},
                                     objectName);
        // showEvent asks only the outer tabs for content, so a group fills its own first tab
        // before it is handed over.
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
    // The rights are read once, so a later change shows only in a new screen. They must be set
    // before the tab list below is put together.
    _canSeeAllSellers = can(QStringLiteral("MOB.History.AllSellers"));
    // Without a signed-in session, or with canCashIn unset, the cash-in tab is left out.
    _canSeeCashIn = currentAuth && currentAuth->canCashIn.value_or(false);
    _canSeeFinance = can(QStringLiteral("MOB.History.Finance"));
    _canSeeSubscriptions = can(QStringLiteral("MOB.History.Subscriptions"));

    std::vector<HistoryTabs::Tab> outer;
    // The content function captures this and runs after the constructor has stored the rights,
    // which makeSalesTabs reads again.
    outer.push_back({QStringLiteral("salesTabs"), label(QStringLiteral("Ventes"), QStringLiteral("Sells")),
                     [this] { return makeSalesTabs(); }});
    if (_canSeeCashIn)
        outer.push_back({QStringLiteral("cashInTabs"), label(QStringLiteral("Encaissements"), QStringLiteral("Cash in")),
                         todayAndAll(QStringLiteral("cashInTabs"), QStringLiteral("TodayCashIn"), QStringLiteral("AllCashIn"))});
    if (_canSeeFinance)
        outer.push_back({QStringLiteral("financeHistoryTab"), label(QStringLiteral("Finance"), QStringLiteral("Finance")),
                         placeholder(QStringLiteral("FinanceHistoryTab"))});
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
    // The tab bar is placed apart from its tab widget so that the banner slot can sit between the
    // bar and the content.
    column->addWidget(_tabCtrl->tabBar());
    column->addWidget(m_banner);
    column->addWidget(_tabCtrl, 1);
    // Comes last because it writes to m_title and _tabCtrl, which must exist by then.
    retranslate();
}

void SaleHistoryScreen::_loadSession()
{
    RootRegistry* registry = RootRegistry::of(this);
    // With no registry above this widget, or no provider registered in it, the session is not
    // reloaded and the screen opens all the same.
    if (registry && registry->isRegistered(RootHolder::cashRegisterSessionProvider))
        unawaited(registry->get<CashRegisterSessionProvider>().loadSession());
}

QWidget* SaleHistoryScreen::makeSalesTabs()
{
    std::vector<HistoryTabs::Tab> inner;
    inner.push_back({QStringLiteral("allSales"), allLabel(), [] { return new AllSales; }});
    if (_canSeeAllSellers)
        inner.push_back({QStringLiteral("salesBySeller"), label(QStringLiteral("Par vendeur"), QStringLiteral("By seller")),
                         [] { return new SalesBySeller; }});
    auto* tabs = new HistoryTabs(HistoryTabs::Kind::secondary, std::move(inner), QStringLiteral("salesTabs"));
    // Connected before ensureContent, or the signal for the first content would be missed. For the
    // sellers' list the cast gives null, so allSales() returns null while that tab is shown; the
    // QPointer also clears itself when the list is deleted.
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
    // Show events come again each time the screen returns to view; the flag limits the session
    // load to the first, while ensureContent is asked every time.
    if (!m_started) {
        m_started = true;
        _loadSession();
    }
    _tabCtrl->ensureContent();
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
    // findChildren searches the whole tree below the outer tabs, so it reaches the inner group
    // currently built there.
    for (auto* inner : _tabCtrl->findChildren<HistoryTabs*>())
        inner->retranslate();
}
