#pragma once

#include "app/data/models/record.h"
#include "app/presentation/components/alert_dialog_box.h"
#include "app/presentation/state/merchant_state.h"

#include <QPointer>
#include <QStringList>

#include <functional>
#include <optional>

class BusyButton;
class MerchantBloc;
class QButtonGroup;
class QLabel;
class QLineEdit;

// The new payout request: the amount (whole francs, at most the wallet balance) and, when the
// merchant has payout numbers, the number to pay out to. Validate sends RequestReversalEvent;
// the dialog closes when the request ends, with the server's message (on green when it was
// accepted; the "En cours" list then loads again). A tap outside does not close it.
class ReversalRequestDialog : public AlertDialogBox {
    Q_OBJECT
public:
    // numbers: the merchant's payout numbers; selected: the one chosen so far (kept by the
    // screen across dialogs); onSelect: told of each choice.
    ReversalRequestDialog(MerchantBloc& bloc, QStringList numbers, std::optional<QString> selected,
                          std::function<void(const QString&)> onSelect, QWidget* parent = nullptr);

    // The error shown under the amount, or none when the text is a valid amount for the balance
    // (accountBalance, rounded to the nearest franc; 0 when it was never loaded).
    static std::optional<QString> validateAmount(const QString& text, const std::optional<rec::Number>& balance);

    std::optional<QString> selectedNumber() const { return m_selected; }

private:
    void submit();
    void onState(const MerchantStatePtr& state);

    QPointer<MerchantBloc> m_bloc;
    QStringList m_numbers;
    std::optional<QString> m_selected;
    std::function<void(const QString&)> m_onSelect;
    bool m_closed = false;

    QLineEdit* m_amount;
    QLabel* m_error;
    QButtonGroup* m_choices;
    BusyButton* m_validate;
};
