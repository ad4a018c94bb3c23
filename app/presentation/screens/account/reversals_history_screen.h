#pragma once

#include "app/data/writes/payout_write.h"
#include "app/presentation/state/app_owners.h"
#include "app/presentation/state/merchant_state.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <optional>

class MerchantBloc;
class OwnRequest;
class PayoutLedger;
class QLabel;
class QPushButton;
class QTabBar;
class QVBoxLayout;
class ReversalsTab;

// The merchant's payouts ("Reversement"): the requests in progress and the finished ones in two
// tabs, and a new request for an amount up to the wallet balance. Each tab's list is made once
// and read again each time the tab is shown: a read that fails keeps the list it showed (with a
// line saying it is not refreshed); tabs change only through the tab bar.
//
// A payout moves money: one runs at a time, and each goes through the record of unsettled writes
// (PayoutLedger). One whose reply did not say what became of it (a time-out, a closed connection,
// a gateway error) is looked up at once in the pending payouts, then in the finished ones; found,
// the merchant is told it was filed; not found, it stays unknown until the backend has had the
// time to file it, looked up in the background meanwhile. While it is unknown, "Nouvelle demande"
// sends nothing: it looks the payout up again and says what is being checked and until when,
// here, on a screen opened again and after a restart. A refusal the backend stands behind shows
// as it came, and a new request may be made.
class ReversalsHistoryScreen : public QWidget {
    Q_OBJECT
public:
    explicit ReversalsHistoryScreen(const AppOwners& owners, QWidget* parent = nullptr);

    // The session's payout numbers, taken when the screen was made.
    const QStringList& payoutNumbers() const { return m_numbers; }
    std::optional<QString> selectedNumber() const { return m_selected; }
    QTabBar* tabBar() const { return _tabCtrl; }
    ReversalsTab* currentTab() const { return m_tab; }

    // Opens the new-request dialog (or, while a payout's outcome is unknown, looks it up again).
    void _showAddDialog();
    bool isPayoutRunning() const;
    // A payout is recorded, its outcome unknown.
    bool isPayoutUnknown() const;

protected:
    void changeEvent(QEvent* event) override;

private:
    void showTab(int index);
    void retranslate();
    void sendPayout(qint64 amount, std::optional<QString> number);
    void reloadPendingAfterPayout();
    void onPayoutSettled(const UnsettledWrite& write, WriteOutcome outcome, const rec::Json& held);
    void tellUnknown(const UnsettledWrite& write, const QString& failure);

    AppOwners m_owners;
    QPointer<MerchantBloc> m_bloc;
    QStringList m_numbers;
    std::optional<QString> m_selected;
    PayoutLedger* m_ledger = nullptr;
    // The session's payout request (the ledger's), which outlives this screen.
    OwnRequest* m_payout;
    OwnRequest* m_pendingAfterPayout;
    // Payouts this screen saw filed; a reload asked for before the last of them is asked again.
    int m_acceptedPayouts = 0;
    QTabBar* _tabCtrl;
    QVBoxLayout* m_tabArea;
    ReversalsTab* m_tab = nullptr;   // the tab shown
    ReversalsTab* m_tabs[2] = {};    // each made the first time it is shown
    QPushButton* m_newRequest;
    QLabel* m_title;
};
