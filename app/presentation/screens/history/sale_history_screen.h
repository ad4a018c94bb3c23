#pragma once

#include "app/data/models/pos/cash_register_session_model.h"
#include "app/presentation/screens/history/finance_type.h"
#include "app/presentation/state/app_owners.h"

#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>


class AllSales;
class CashRegisterBanner;
class CashRegisterSessionProvider;
class HistoryTabs;
class QLabel;
class QVBoxLayout;

// The point-of-sale module's history tab: under the title, up to four outer tabs chosen by the
// signed-in user's rights, chosen again whenever the rights change ("Ventes" always; "Encaissements" with the
// session's canCashIn; "Finance" and "Souscriptions" with "MOB.History.Finance" and
// "MOB.History.Subscriptions"), the cash-register band's slot, and the selected tab's content.
// "Ventes" holds "Tous" (AllSales) and, with "MOB.History.AllSellers", "Par vendeur".
//
// The cash-register band sits between the tab bar and the content; its sheets stay open while
// their request runs, and the band ignores presses meanwhile.
//
// The screen starts when it is first shown (the main screen makes every tab's screen at once):
// it reloads the cash-register session and makes the first tab's content. A tab's content is
// made when the tab is shown and deleted when it is left; coming back to "Ventes" makes a new
// all-sales list, which loads once. Leaving the screen's own tab of the main screen (not a page
// opened over the main screen) deletes the content too, with the sales it held; coming back
// makes it anew and reads the session again.
class SaleHistoryScreen : public QWidget {
    Q_OBJECT
public:
    explicit SaleHistoryScreen(const AppOwners& owners, QWidget* parent = nullptr);

    bool canSeeAllSellers() const { return _canSeeAllSellers; }
    bool canSeeCashIn() const { return _canSeeCashIn; }
    bool canSeeFinance() const { return _canSeeFinance; }
    bool canSeeSubscriptions() const { return _canSeeSubscriptions; }

    HistoryTabs* outerTabs() const { return _tabCtrl; }
    // The inner tabs of "Ventes" while that tab is shown.
    HistoryTabs* salesTabs() const;
    // The all-sales list while it exists.
    AllSales* allSales() const;
    // Where the cash-register band goes; hidden (taking no room) while it holds nothing.
    QWidget* bannerSlot() const { return m_banner; }
    // The band once the screen has started.
    CashRegisterBanner* sessionBanner() const { return m_sessionBanner; }

    // The band's actions: the count sheet, the close sheet, the summary of a closed session and
    // the deposit (recettes) or withdrawal (depenses) sheet. Each returns when its route is gone.
    QCoro::Task<> _openSession();
    QCoro::Task<> _closeSession();
    QCoro::Task<> _showSessionSummary(CashRegisterSessionSummaryModel summary);
    QCoro::Task<> _addCashTransaction(FinanceType type);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QWidget* makeSalesTabs();
    // The rights the tabs are chosen by, as the signed-in session holds them now.
    void readRights();
    // The outer tabs of the rights read (again, replacing those shown).
    void buildTabs();
    // Asks the application's cash-register session holder to reload (not awaited).
    void _loadSession();
    void retranslate();
    void _buildSessionBanner();
    CashRegisterSessionProvider* sessions() const;

    AppOwners m_owners;
    // The band ignores presses while one of its requests runs.
    void setRequestRunning(bool running);
    // What the register's actions tell of their request: the band's busy state.
    std::function<void(bool)> bandRunning();

    bool _canSeeAllSellers = false;
    bool _canSeeCashIn = false;
    bool _canSeeFinance = false;
    bool _canSeeSubscriptions = false;
    HistoryTabs* _tabCtrl = nullptr;
    QWidget* m_banner = nullptr;
    QLabel* m_title = nullptr;
    QVBoxLayout* m_column = nullptr;
    QPointer<AllSales> m_allSales;
    CashRegisterBanner* m_sessionBanner = nullptr;
    bool m_started = false;
    bool m_leftForAnotherTab = false;
    bool m_sessionRefused = false; // a 401 came while the screen existed

};
