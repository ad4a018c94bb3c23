#pragma once

#include <QPointer>
#include <QWidget>

class AllSales;
class HistoryTabs;
class QLabel;

// The point-of-sale module's history tab: under the title, up to four outer tabs chosen by the
// signed-in user's rights when the screen is made ("Ventes" always; "Encaissements" with the
// session's canCashIn; "Finance" and "Souscriptions" with "MOB.History.Finance" and
// "MOB.History.Subscriptions"), the cash-register band's slot, and the selected tab's content.
// "Ventes" holds "Tous" (AllSales) and, with "MOB.History.AllSellers", "Par vendeur".
//
// The screen starts when it is first shown (the main screen makes every tab's screen at once):
// it reloads the cash-register session and makes the first tab's content. A tab's content is
// made when the tab is shown and deleted when it is left; coming back to "Ventes" makes a new
// all-sales list, which loads once.
class SaleHistoryScreen : public QWidget {
    Q_OBJECT
public:
    explicit SaleHistoryScreen(QWidget* parent = nullptr);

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

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QWidget* makeSalesTabs();
    // Asks the application's cash-register session holder to reload (not awaited).
    void _loadSession();
    void retranslate();

    bool _canSeeAllSellers = false;
    bool _canSeeCashIn = false;
    bool _canSeeFinance = false;
    bool _canSeeSubscriptions = false;
    HistoryTabs* _tabCtrl = nullptr;
    QWidget* m_banner = nullptr;
    QLabel* m_title = nullptr;
    QPointer<AllSales> m_allSales;
    bool m_started = false;
};
