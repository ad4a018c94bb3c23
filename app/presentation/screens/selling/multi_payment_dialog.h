#pragma once

#include "app/data/models/numeric_payment/direct_payment_model.h"
#include "app/data/models/numeric_payment/operator_model.h"
#include "app/presentation/components/alert_dialog_box.h"
#include "app/utils/enums.h"

#include <QPointer>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>
#include <vector>

#include "app/presentation/screens/selling/sell_products_screen_state.h"

class QLineEdit;
class QWidget;
class RegisterFormField;

// The dialog "Paiement suivant :" of a multi-payment sale: the amount paid now (preset to the
// remainder rounded up to a whole franc, bound to the screen's amount-given field), the loyalty
// card block while the sale type is fidelityCard, and the method buttons. A method closes the
// dialog with its PosPaymentMethod only when the amount passes; the close button closes it
// without one.
class MultiPaymentDialog : public AlertDialogBox {
    Q_OBJECT
public:
    MultiPaymentDialog(SellProductsScreenState& state, double remaining, QWidget* parent = nullptr);

    RegisterFormField* amountField() const { return m_amount; }
    bool isLoyaltyBlockShown() const;

    // The amount typed against the remainder, compared in whole francs rounded up: the message to
    // show, or none when it passes.
    static std::optional<QString> checkAmount(const QString& text, double remaining);

private:
    void choose(PosPaymentMethod method);
    void showLoyaltyBlock(bool shown);

    QPointer<SellProductsScreenState> m_state;
    RegisterFormField* m_amount;
    QWidget* m_loyaltyBlock;
    QLineEdit* m_loyaltyCard;
};

// The mobile-money page that the multi-payment dialog opens for the operators and the amount:
// the payment it took, or none. Tests put their own in.
using MultiPaymentMobileMoneyPage =
    std::function<QCoro::Task<std::optional<DirectPaymentModel>>(QWidget* context, std::vector<OperatorModel> operators,
                                                                 double amount)>;
MultiPaymentMobileMoneyPage& multiPaymentMobileMoneyPage();

// Gives the state its multi-payment method (setMultiPaymentMethod): the dialog for the remainder
// of a recorded sale, then the balance payment of the chosen method (through the reference
// dialog or the mobile-money page where the method asks for them). Closing the dialog leaves the
// remainder due.
void installMultiPayment(SellProductsScreenState& state);
