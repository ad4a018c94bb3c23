#pragma once

#include "app/presentation/components/alert_dialog_box.h"

#include "app/data/models/pos/customer_model.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>

class CustomerPicker;
class QLineEdit;
class SellProductsScreenState;

// The "Rendu Monnaie" dialog: the change handed over beyond the total, to be credited to the
// customer's loyalty card. Without a customer on the sale it first offers the customer search;
// "Valider" records the credit as pending on the state (it is sent once the sale is recorded)
// and closes with true, but only while a customer with a card is picked and the amount is above
// 0; "Annuler" closes with nothing.
class ChangeCreditDialog : public AlertDialogBox {
    Q_OBJECT
public:
    ChangeCreditDialog(SellProductsScreenState& state, double change,
                       std::function<void(const CustomerModel&)> onCustomerChosen, QWidget* parent = nullptr);

    CustomerPicker* customerPicker() const { return m_picker; }
    QLineEdit* amountField() const { return m_amount; }
    void validate();

    // Opens the dialog over context and waits: true when a credit was recorded.
    static QCoro::Task<bool> ask(QWidget* context, SellProductsScreenState& state, double change,
                                 std::function<void(const CustomerModel&)> onCustomerChosen);

private:
    SellProductsScreenState& m_state;
    CustomerPicker* m_picker = nullptr;
    double m_change; // what is credited; the read-only field shows it in the one money form
    QLineEdit* m_amount;
};
