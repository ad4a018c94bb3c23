#pragma once

#include "app/presentation/screens/sale_details/sale_reprint_stream.h"

#include "app/data/models/numeric_payment/direct_payment_model.h"
#include "app/data/models/numeric_payment/operator_model.h"
#include "app/data/models/pos/sale_history_model.h"
#include "app/data/models/pos/transaction_response_model.h"
#include "app/data/writes/unsettled_writes.h"
#include "app/presentation/components/restyle_once.h"
#include "app/presentation/state/app_owners.h"
#include "app/presentation/screens/sale_details/sale_details_amounts.h"

#include <QDate>
#include <QStringList>
#include <QVariant>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>
#include <vector>

class Clock;
class QLabel;
class QPushButton;
class QVBoxLayout;
class SaleDetailsStartup;
class WriteAction;
struct ReceiptPictureInput;

// One recorded sale in full: status, reference, amounts, customer and seller, its lines and its
// payments, and what can still be done with it from the bottom bar. A sale awaiting cash-in is
// edited or cancelled there; any other sale that is neither cancelled nor still queued offline
// may be cancelled with a reason. The page closes with true after a cancellation of either kind,
// with no result when the user goes back. While something is left to pay, "Payer" takes a
// payment towards it (sale_remaining_payment.cpp); the receipt can be reprinted, or shared as a
// picture (receipt_image_share.cpp).
//
// The sale is completed after the screen shows (lines, payments, tax found by reference) by
// its SaleDetailsStartup; the screen redraws on each change.
class LandiPrintService;

class SaleDetailsScreen : public QWidget {
    Q_OBJECT
public:
    // Opens the edit of a sale awaiting cash-in from context and answers the sale as it stands
    // afterwards, or none when nothing changed. Set by the cashier desk; while none is set the
    // "Modifier" action is not offered.
    using EditPendingSale = std::function<QCoro::Task<std::optional<SaleHistoryModel>>(QWidget* context, SaleHistoryModel sale)>;
    static EditPendingSale& editPendingSale();
    // The terminal printer receipts go to; none: the shared one.
    static LandiPrintService*& terminalPrinter();
    // The mobile-money page a payment of the rest opens: openMobileMoneyPayment unless set.
    using MobileMoneyPage = std::function<QCoro::Task<std::optional<DirectPaymentModel>>(
        QWidget* context, std::vector<OperatorModel> operators, double amount)>;
    static MobileMoneyPage& mobileMoneyPage();

    SaleDetailsScreen(const AppOwners& owners, SaleHistoryModel sale, QWidget* parent = nullptr);
    SaleDetailsScreen(const AppOwners& owners, SaleHistoryModel sale, Clock& clock, QWidget* parent = nullptr);
    ~SaleDetailsScreen() override;

    // The bottom-bar actions for the sale and the signed-in user's rights, by name: "edit",
    // "cancelPending" and (with "MOB.Sale.PrintUncashed") "printPending" for a sale awaiting cash-in; "cancel", "print" and "share" for a sale neither
    // cancelled ("02") nor queued offline. Cancelling needs the right "MOB.Sale.Cancel", and for a sale dated
    // before today also "MOB.Sale.CancelBeyondDelay".
    static QStringList bottomActionsFor(const SaleHistoryModel& sale, const QDate& today, bool canEditPending);
    // The cancellation reason's error, or none when it is acceptable.
    static std::optional<QString> validateReason(const QString& reason);

    const SaleHistoryModel& transaction() const;
    SaleDetailsStartup& startup() { return *m_startup; }
    SaleDetailsAmounts::Inputs amountInputs() const;
    bool isCancelling() const { return m_cancelling; }

    // The bottom bar's actions.
    QCoro::Task<> _cancelSale();
    QCoro::Task<> _cancelPendingSale();
    QCoro::Task<> _openEditPendingSale();
    // Reprints the receipt (a copy): on the terminal's built-in printer when it can be used,
    // else on the ticket printer, by the transport order. With a payment's answer: the receipt
    // of that payment (not a copy), under the answer's reference and date when it has them.
    QCoro::Task<> _printWithAutoDetect(std::optional<TransactionResponseModel> payment = std::nullopt);
    // Prints the receipt (a copy, or a payment's receipt) on the terminal's built-in printer.
    QCoro::Task<> _landiPrintVectorReceipt(std::optional<TransactionResponseModel> payment = std::nullopt);

    // The payment of what is left (sale_remaining_payment.cpp): the dialog of the amount and
    // the method for remaining, then the payment by the chosen method.
    QCoro::Task<> _setPaymentMethod(double remaining);
    // Pays the dialog's amount (at most what is left) by the type code and method; the shown
    // sale takes the payment at once, its receipt prints (except "01") and the sale is read
    // again. Does nothing while a payment runs.
    QCoro::Task<> _makePayment(QString typeCode, QString method = QStringLiteral("Cash"),
                               std::optional<DirectPaymentModel> payment = std::nullopt,
                               std::optional<QString> paymentRef = std::nullopt);
    bool isPaying() const { return _isPaying || _paymentCompleted; }
    // Pay is offered: something is left, the sale's status allows a payment (neither cancelled
    // nor queued offline), no earlier payment towards the sale is unsettled and the sale is not
    // being read again.
    bool offersPayment() const;
    // The payment towards this sale whose outcome is not settled yet (this page's, an earlier
    // page's, an earlier run's), if any.
    std::optional<UnsettledWrite> unsettledPayment() const;
    // Shares the receipt as a picture; the capture and the share run on without being awaited
    // (receipt_image_share.cpp).
    void _shareReceipt();
    // What the receipt picture shows; none without a session or a readable sale date.
    std::optional<ReceiptPictureInput> receiptPictureInput() const;
    // Prints the receipt of a sale awaiting cash-in through the receipt service.
    QCoro::Task<> _printPendingSaleReceipt();

protected:
    void changeEvent(QEvent* event) override;
    void restyle();

private:
    // The receipt texts and amounts of this sale, without the printer settings; a copy, or the
    // receipt of the payment answered by payment.
    SaleReprintInput receiptInput(const std::optional<TransactionResponseModel>& payment = std::nullopt) const;
    // Shows the Pay button and the paying overlay as the state asks.
    void refreshPayState();
    void rebuild();
    QWidget* buildMenuButton();
    QWidget* buildPayButton();
    // Follows the writes on the sale: a payment towards this sale settled elsewhere (a background
    // look-up) is shown as after an answer.
    void followWrites();
    // The sale read again from the backend (a write on it was found done since the data shown was
    // read): nothing is offered on it meanwhile. Gives whether the page now shows the backend's.
    QCoro::Task<bool> readAgain();
    // A write on the sale settled done since the data shown was read.
    bool isStale() const;
    // The data shown holds every write on the sale found done so far.
    void markFresh();
    void showSettledPayment(const UnsettledWrite& write, WriteOutcome outcome, const rec::Json& record);
    // A cancellation or an edit of this sale settled by a look-up: the sale is shown as it settled.
    void showSettledChange(const UnsettledWrite& write, WriteOutcome outcome, const rec::Json& record);
    QWidget* buildContent();
    QWidget* buildBottomBar();
    // Closes the page with its result (see SaleDetailsRoute): true for a cancelled sale.
    void closeWith(const QVariant& result);
    QCoro::Task<bool> confirmPendingCancellation();

    SaleDetailsStartup* m_startup;
    std::vector<SoldProductModel> m_lines;     // effective lines of the last redraw
    QVBoxLayout* m_column = nullptr;
    QLabel* m_title = nullptr;
    QWidget* m_content = nullptr;
    QWidget* m_bottomBar = nullptr;
    bool m_cancelling = false;
    // This page's own cancellation runs: it tells its outcome itself.
    bool m_ownWriteRunning = false;
    // The writes on the sale (payments, cancellation): held while one is checked.
    WriteAction* m_write = nullptr;
    // The last write on the sale found done whose effect the data shown holds; none when the data
    // came from a list read before any.
    std::optional<qint64> m_freshSince;
    bool m_readingAgain = false;
    AppOwners m_owners;
    Clock& m_clock;
    bool m_closing = false;
    // The payment of what is left.
    QPushButton* m_payButton = nullptr;
    // In Pay's place while a payment towards the sale is unsettled: says until when it is
    // checked and checks it at once when pressed.
    QPushButton* m_payCheckButton = nullptr;
    QWidget* m_payingOverlay = nullptr;
    bool _isPaying = false;
    bool _paymentCompleted = false;
    QString _amountController;      // the dialog's amount, kept until a payment succeeds
    QString _loyaltyCardController; // the dialog's loyalty card
    RestyleOnce m_restyle{this, [this] { restyle(); }};
};
