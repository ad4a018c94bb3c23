#pragma once

#include "app/data/models/numeric_payment/direct_payment_model.h"
#include "app/presentation/navigation/navigator.h"
#include "app/presentation/state/merchant_state.h"
#include "app/services/payment/payment_service.h"
#include "app/utils/enums.h"

#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class BusyButton;
class FullScreenLoader;
class QComboBox;
class QLabel;
class QLineEdit;
class RegisterFormField;

// The page on which a seller takes a bank-card payment. The card holder's details go to the
// card-checkout service, which opens a hosted checkout page for the customer; the payment record
// that comes back is not a payment yet: the customer still has to pay on that page. In the
// ticket context the page then sends the ticket sale (through the sender it was given) and, once
// it is recorded, makes way for the checkout page; a sale without an answer that tells is not
// offered again here: the page makes way for the selling screen, which looks it up. In any other
// context it closes with the record as its result and records nothing.
class DirectCardPayment : public QWidget, public BackGuard {
    Q_OBJECT
public:
    // Sends the ticket sale paid by `payment` as the ticket selling screen's own sale: that screen
    // holds it, shows its outcome and looks it up should its reply be lost. `ended` runs once:
    // when the sale has ended, with its last state, or when nothing was sent, with none.
    using TicketSaleSender =
        std::function<void(DirectPaymentModel payment, std::function<void(const MerchantStatePtr& last)> ended)>;

    DirectCardPayment(double amount, CardPaymentContext context, TicketSaleSender sendSale = {}, QWidget* parent = nullptr);
    ~DirectCardPayment() override;

    // Pushes the page over context's navigator; the record it closed with, if any.
    static QCoro::Task<std::optional<DirectPaymentModel>> open(QWidget* context, double amount, CardPaymentContext pageContext,
                                                               TicketSaleSender sendSale = {});

    bool isLoading() const { return m_loading; }
    // The payment record of this page's accepted checkout and the address of its hosted
    // checkout page; none (empty) until a checkout is accepted. Never stored.
    const std::optional<DirectPaymentModel>& cardPayment() const { return m_cardPayment; }
    const QString& checkoutUrl() const { return m_checkoutUrl; }
    // The chosen country's index in the process-wide country list; -1 when the list is empty.
    int chosenCountry() const;

    // Checks every field; true when the form may be sent.
    bool validate();
    // The checkout attempt (on Sell with a valid form).
    QCoro::Task<> _request();
    // Hands the record of the last checkout on.
    void _sendRequest();

    void onBackRequested() override;

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslate();
    void setLoading(bool loading);
    void onSaleEnded(const MerchantStatePtr& last);
    qint64 phoneLength() const;
    QCoro::Task<> showResult(bool success);

    double m_amount;
    CardPaymentContext m_context;
    TicketSaleSender m_sendSale;
    bool m_loading = false;
    // The ticket sale this page sent after the checkout runs: the page is busy meanwhile, but it
    // can be left (the selling screen shows the sale's outcome).
    bool m_saleRunning = false;
    std::optional<DirectPaymentModel> m_cardPayment;
    QString m_checkoutUrl;

    QLabel* m_title;
    RegisterFormField* m_name;
    RegisterFormField* m_firstName;
    RegisterFormField* m_address;
    RegisterFormField* m_city;
    RegisterFormField* m_email;
    QComboBox* m_country;
    RegisterFormField* m_phone;
    RegisterFormField* m_zipCode;
    QLabel* m_amountLabel;
    QLabel* m_amountValue;
    BusyButton* m_sell;
    FullScreenLoader* m_loader;
};
