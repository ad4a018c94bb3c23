#pragma once

#include "app/presentation/components/alert_dialog_box.h"
#include "app/utils/enums.h"

#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class PaymentImageButton;
class QAbstractButton;
class QLabel;
class QLineEdit;
class QRadioButton;
class QScrollArea;
class QVBoxLayout;
class RegisterFormField;
class SellProductsScreenState;

// The amounts the payment dialog compares, in whole francs rounded up: given (the amount typed,
// 0 when empty or refused by the amount reader) and total.
struct PaymentAmounts {
    qint64 given = 0;
    qint64 total = 0;
    bool empty = true; // nothing typed
    bool zero = false; // the typed amount reads exactly 0
    std::optional<QString> refusal; // why the typed text is not an amount (too long, negative...)

    static PaymentAmounts of(const QString& typed, double total);
    // The same for an amount already read (none: nothing typed).
    static PaymentAmounts of(std::optional<double> given, double total);
};

// The sale type the amount field leaves after an edit (v the typed value): 0 gives a credit
// sale; without a customer the exact total gives a normal sale and any other amount a
// multi-payment one; with a customer another amount than the total gives a normal sale (a radio
// then decides) and the total keeps the type chosen.
PosSaleType saleTypeAfterTyping(const PaymentAmounts& amounts, bool hasCustomer, PosSaleType current);

// The selling screen's payment dialog ("Vendre :"): the amount handed over, the sale type, the
// gift, credit and loyalty areas, the methods and, when more than the total is handed over, the
// change section. It reads and writes the screen's state and closes with the chosen
// PosPaymentMethod (see methodOf), or nothing when closed.
class PaymentDialog : public AlertDialogBox {
    Q_OBJECT
public:
    struct Hooks {
        // The "Faire un rendu monnaie" step: true when the change was settled (the dialog then
        // closes with cash).
        std::function<QCoro::Task<bool>()> giveChange;
        // The loyalty card's "Scanner": the code read, or none.
        std::function<QCoro::Task<std::optional<QString>>()> scanLoyaltyCard;
        // A tap on the amount field (the screen's on-screen keyboard hook).
        std::function<void(QLineEdit*)> onAmountTap;
        // Whether the device reaches the network now.
        std::function<bool()> isOnline;
    };

    // How a host other than the selling screen frames the dialog (the cashier desk): the sale's
    // amount due (saleInProgress().totalAmount()) is then what is still due, and the sale's own
    // total is shown apart.
    struct Framing {
        QString title;                     // in place of "Vendre :"
        std::optional<double> shownTotal;  // "Montant total: " shows this instead of the amount due
        QList<QWidget*> aboveAmount;       // placed between the total and "Montant remis"
        bool mobileMoneyNeedsNetwork = false; // whatever the user's cash-in right
    };

    PaymentDialog(SellProductsScreenState& state, Hooks hooks, QWidget* parent = nullptr);
    void frame(const Framing& framing);

    // Shows and hides the parts from the state (after every change of it).
    void refresh();
    // Makes a dialog kept from an earlier sale show this sale as a new one would: the amount and
    // gift reason from the state, no field message, scrolled to the top, these hooks; what an
    // earlier opening still awaited (a scan, the change step) no longer lands here.
    void startAnew(Hooks hooks);
    RegisterFormField* amountField() const { return m_amount; }

    static std::optional<PosPaymentMethod> methodOf(const QVariant& result);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildSaleTypeArea();
    QWidget* buildLoyaltyArea();
    QWidget* buildGiftArea();
    QWidget* buildCreditArea();
    QWidget* buildMethods();
    QWidget* buildChangeSection();
    void onAmountEdited(const QString& text);
    // Shows the sale's amount handed over in the field, unless the field already reads as it
    // (so that "1 500" stays as the seller typed it).
    void showAmountGiven();
    void chooseSaleType(PosSaleType type);
    bool validateForm();
    void closeWith(PosPaymentMethod method);
    // The four closing method buttons.
    void closeWithMethod(PosPaymentMethod method);
    QCoro::Task<> scan();
    QCoro::Task<> giveChange();
    PaymentAmounts amounts() const;

    SellProductsScreenState& m_state;
    Hooks m_hooks;
    Framing m_framing;
    QVBoxLayout* m_column = nullptr;
    QScrollArea* m_scroll = nullptr;
    QLabel* m_title = nullptr;
    RegisterFormField* m_amount;
    RegisterFormField* m_giftReason = nullptr;
    QLabel* m_total = nullptr;
    QWidget* m_saleTypeArea = nullptr;
    QLabel* m_saleTypeHeading = nullptr;
    QRadioButton* m_multiRadio = nullptr;
    QRadioButton* m_creditRadio = nullptr;
    QRadioButton* m_giftRadio = nullptr;
    QWidget* m_loyaltyArea = nullptr;
    QLineEdit* m_loyaltyCard = nullptr;
    QLabel* m_loyaltyPoints = nullptr;
    QWidget* m_giftArea = nullptr;
    QWidget* m_creditArea = nullptr;
    QLabel* m_remaining = nullptr;
    QWidget* m_methods = nullptr;
    PaymentImageButton* m_cash = nullptr;
    PaymentImageButton* m_mobileMoney = nullptr;
    PaymentImageButton* m_cheque = nullptr;
    PaymentImageButton* m_other = nullptr;
    PaymentImageButton* m_fidelityCard = nullptr;
    QWidget* m_changeSection = nullptr;
    QLabel* m_change = nullptr;
    QLabel* m_changeQuestion = nullptr;
    QAbstractButton* m_giveChange = nullptr;
    bool m_closing = false;
    int m_opening = 0; // counts the openings of a kept dialog
};
