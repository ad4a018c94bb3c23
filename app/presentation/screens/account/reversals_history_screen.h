#pragma once

#include "app/presentation/screens/account/payout_attempt.h"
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
// tabs, and a new request for an amount up to the wallet balance. A tab's list is made (and so
// loaded) each time the tab is shown; tabs change only through the tab bar.
//
// A payout moves money: one runs at a time, and one whose reply did not say it was accepted (a
// refusal, or a reply lost to a time-out or a closed connection) is looked up in the pending
// payouts, then in the finished ones, before anything else is said or offered. Found pending, the
// merchant is told it was filed; one like it finished, to check that list; absent from both, the
// refusal (or the error) shows and a new request may be made; when the look-up cannot
// tell, "Nouvelle demande" looks it up again instead of opening a new request. The request and a
// payout not settled yet belong to the session (PayoutLedger), not to the screen: a screen opened
// again shows the request still running, or looks the payout up before it offers a new one.
class ReversalsHistoryScreen : public QWidget {
    Q_OBJECT
public:
    explicit ReversalsHistoryScreen(QWidget* parent = nullptr);

    // The session's payout numbers, taken when the screen was made.
    const QStringList& payoutNumbers() const { return m_numbers; }
    std::optional<QString> selectedNumber() const { return m_selected; }
    QTabBar* tabBar() const { return _tabCtrl; }
    ReversalsTab* currentTab() const { return m_tab; }

    // Opens the new-request dialog (or, while a payout's outcome is unknown, looks it up again).
    void _showAddDialog();
    bool isPayoutRunning() const;
    bool isPayoutUnknown() const { return m_unknown.has_value(); }

protected:
    void changeEvent(QEvent* event) override;

private:
    void showTab(int index);
    void retranslate();
    void onState(const MerchantStatePtr& state);
    void sendPayout(qint64 amount, std::optional<QString> number);
    void onPayoutEnded(const MerchantStatePtr& last);
    void lookUpPayout(PayoutAttempt attempt, std::optional<QString> refusal);
    void reloadPendingAfterPayout();
    void onLookedUp(const MerchantStatePtr& last, const PayoutAttempt& attempt, const std::optional<QString>& refusal);
    void onFinishedLookedUp(const MerchantStatePtr& last, const PayoutAttempt& attempt, const std::optional<QString>& refusal);
    void tellLookUp(std::optional<PayoutAttempt::Found> found, const PayoutAttempt& attempt, const std::optional<QString>& refusal);

    QPointer<MerchantBloc> m_bloc;
    QStringList m_numbers;
    std::optional<QString> m_selected;
    PayoutLedger* m_ledger = nullptr;
    // The session's payout request (the ledger's), which outlives this screen.
    OwnRequest* m_payout;
    OwnRequest* m_lookUp;
    OwnRequest* m_pendingAfterPayout;
    // The pending payouts of the last list that can tell a later payout from the ones before it:
    // none before the first, and none again from a payout's acceptance until a list asked for
    // after it has come (an older list lacks that payout, which would pass for the next one).
    std::optional<std::vector<ReversalModel>> m_pending;
    // Payouts this screen saw accepted; a list asked for before the last of them is no baseline.
    int m_acceptedPayouts = 0;
    // A payout whose outcome the last look-up could not tell.
    std::optional<PayoutAttempt> m_unknown;
    QTabBar* _tabCtrl;
    QVBoxLayout* m_tabArea;
    ReversalsTab* m_tab = nullptr;
    QPushButton* m_newRequest;
    QLabel* m_title;
};
