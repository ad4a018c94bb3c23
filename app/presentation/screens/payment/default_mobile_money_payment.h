#pragma once

#include "app/data/models/auth/country_model.h"
#include "app/data/models/numeric_payment/direct_payment_model.h"
#include "app/data/models/numeric_payment/operator_model.h"

#include <QWidget>

#include <qcoro/qcorotask.h>

#include <optional>
#include <vector>

class QLabel;
class QListView;
class QStandardItemModel;
class RegisterFormField;

// The page on which a seller takes a mobile-money payment: the customer's operator (one tile
// each, the one in force outlined), the customer's phone number and, for operators that ask
// for one, the one-time code with the operator's instructions (a tap dials their USSD code with
// the amount filled in). It sends nothing: "Payer" closes the page with the payment record that
// the opener sends with its own request; the back button closes it without one.
//
// The operator picked and the phone typed stay in LastDirectPayment; a page opens with the operator in force outlined when it is one of its
// own, and pays with the outlined one.
class DefaultMobileMoneyPayment : public QWidget {
    Q_OBJECT
public:
    DefaultMobileMoneyPayment(std::vector<OperatorModel> operators, double amount, QWidget* parent = nullptr);

    // The amount in whole francs (halves away from zero).
    qint64 roundedAmount() const { return m_amount; }
    std::optional<int> selectedIndex() const { return m_index; }
    const std::optional<CountryModel>& country() const { return m_country; }
    RegisterFormField* phoneField() const { return m_phone; }
    RegisterFormField* otpField() const { return m_otp; }
    QLabel* instructionsLabel() const { return m_instructions; }
    QListView* operatorStrip() const { return m_strip; }

    // Outlines the operator at index and makes it the one in force.
    void selectOperator(int index);
    // The USSD text to dial from an operator's instructions: the first "*...#", or none.
    static std::optional<QString> _getInstruction(const QString& instructions);
    // The instructions' text to dial with the amount filled in; none when there is no code.
    std::optional<QString> ussdToDial() const;
    // "Payer".
    void pay();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void _rechargeCountryCode();
    QWidget* _paymentMethodView();
    void _showSelectPaymentMethodDialog();
    void _sendRequest();
    void onPhoneEdited(const QString& text);
    void refreshOtpBlock();
    int maxPhoneLength() const;
    int minPhoneLength() const;
    const OperatorModel* selectedOperator() const;

    std::vector<OperatorModel> m_operators;
    qint64 m_amount;
    std::optional<int> m_index;
    std::optional<CountryModel> m_country;
    QListView* m_strip = nullptr;
    QStandardItemModel* m_stripModel = nullptr;
    RegisterFormField* m_phone = nullptr;
    QWidget* m_otpBlock = nullptr;
    QLabel* m_instructions = nullptr;
    RegisterFormField* m_otp = nullptr;
};

// Pushes the mobile-money page over context's navigator and waits: the payment to take, or none
// when the seller left (or context is in no navigator).
QCoro::Task<std::optional<DirectPaymentModel>> openMobileMoneyPayment(QWidget* context, std::vector<OperatorModel> operators,
                                                                      double amount);
