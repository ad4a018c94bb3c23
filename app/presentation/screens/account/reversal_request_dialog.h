#pragma once

#include "app/data/models/record.h"
#include "app/presentation/components/alert_dialog_box.h"
#include "app/presentation/navigation/navigator.h"
#include "app/presentation/state/merchant_state.h"

#include <QPointer>
#include <QStringList>

#include <functional>
#include <optional>

class BusyButton;
class MerchantBloc;
class OwnRequest;
class QButtonGroup;
class QLabel;
class QLineEdit;

// The new payout request: the amount (whole francs, at most the wallet balance) and, when the
// merchant has payout numbers, the number to pay out to. Validate hands the request to the
// payouts screen, which sends it as its one payout request; "Valider" is busy while that request
// runs and the dialog closes when it ends (the screen tells the outcome). A tap outside does not
// close it, but "Fermer" and Escape do, even while the request runs: it then goes on without the
// dialog, so a silent backend never holds the application.
class ReversalRequestDialog : public AlertDialogBox, public BackGuard {
    Q_OBJECT
public:
    using Send = std::function<void(qint64 amount, std::optional<QString> number)>;

    // numbers: the merchant's payout numbers; selected: the one chosen so far (kept by the
    // screen across dialogs); onSelect: told of each choice; payout: the screen's payout request;
    // send: sends a valid request through it.
    ReversalRequestDialog(OwnRequest& payout, QStringList numbers, std::optional<QString> selected,
                          std::function<void(const QString&)> onSelect, Send send, QWidget* parent = nullptr);

    // The error shown under the amount, or none when the text is a valid amount for the balance
    // (AccountBalanceHolder's, rounded to the nearest franc; 0 when it was never loaded).
    static std::optional<QString> validateAmount(const QString& text, const std::optional<rec::Number>& balance);

    std::optional<QString> selectedNumber() const { return m_selected; }

    // Escape and the back request leave the dialog, even while the request runs.
    void onBackRequested() override { closeDialog(); }

private:
    void submit();
    void closeDialog();

    QPointer<OwnRequest> m_payout;
    QStringList m_numbers;
    std::optional<QString> m_selected;
    std::function<void(const QString&)> m_onSelect;
    Send m_send;
    bool m_closed = false;

    QLineEdit* m_amount;
    QLabel* m_error;
    QButtonGroup* m_choices;
    BusyButton* m_validate;
};
