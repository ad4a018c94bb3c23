#pragma once

#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <optional>

class MerchantBloc;
class QLabel;
class QPushButton;
class QTabBar;
class QVBoxLayout;
class ReversalsTab;

// The merchant's payouts ("Reversement"): the requests in progress and the finished ones in two
// tabs, and a new request for an amount up to the wallet balance. A tab's list is made (and so
// loaded) each time the tab is shown; tabs change only through the tab bar.
class ReversalsHistoryScreen : public QWidget {
    Q_OBJECT
public:
    explicit ReversalsHistoryScreen(QWidget* parent = nullptr);

    // The session's payout numbers, taken when the screen was made.
    const QStringList& payoutNumbers() const { return m_numbers; }
    std::optional<QString> selectedNumber() const { return m_selected; }
    QTabBar* tabBar() const { return _tabCtrl; }
    ReversalsTab* currentTab() const { return m_tab; }

    // Opens the new-request dialog.
    void _showAddDialog();

protected:
    void changeEvent(QEvent* event) override;

private:
    void showTab(int index);
    void retranslate();

    QPointer<MerchantBloc> m_bloc;
    QStringList m_numbers;
    std::optional<QString> m_selected;
    QTabBar* _tabCtrl;
    QVBoxLayout* m_tabArea;
    ReversalsTab* m_tab = nullptr;
    QPushButton* m_newRequest;
    QLabel* m_title;
};
