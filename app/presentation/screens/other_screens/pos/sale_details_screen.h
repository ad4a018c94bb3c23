#pragma once

#include "app/presentation/screens/other_screens/pos/sale_reprint_stream.h"

#include "app/data/models/pos/sale_history_model.h"
#include "app/presentation/components/restyle_once.h"
#include "app/presentation/screens/other_screens/pos/sale_details_amounts.h"

#include <QDate>
#include <QStringList>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class Clock;
class QLabel;
class QVBoxLayout;
class SaleDetailsStartup;

// One recorded sale in full: status, reference, amounts, customer and seller, its lines and its
// payments, and what can still be done with it from the bottom bar. A sale awaiting cash-in is
// edited or cancelled there; any other sale that is neither cancelled nor still queued offline
// may be cancelled with a reason. The page closes with true after a cancellation of either kind,
// with no result when the user goes back.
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

    explicit SaleDetailsScreen(SaleHistoryModel sale, QWidget* parent = nullptr);
    SaleDetailsScreen(SaleHistoryModel sale, Clock& clock, QWidget* parent = nullptr);
    ~SaleDetailsScreen() override;

    // The bottom-bar actions for the sale and the signed-in user's rights, by name: "edit",
    // "cancelPending" and (with "MOB.Sale.PrintUncashed") "printPending" for a sale awaiting cash-in; "cancel" and "print" for a sale neither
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
    // else on the ticket printer, by the transport order.
    QCoro::Task<> _printWithAutoDetect();
    // Prints the receipt (a copy) on the terminal's built-in printer.
    QCoro::Task<> _landiPrintVectorReceipt();
    // Prints the receipt of a sale awaiting cash-in through the receipt service.
    QCoro::Task<> _printPendingSaleReceipt();

protected:
    void changeEvent(QEvent* event) override;
    void restyle();

private:
    // The receipt texts and amounts of this sale, without the printer settings.
    SaleReprintInput receiptInput() const;
    void rebuild();
    QWidget* buildMenuButton();
    QWidget* buildContent();
    QWidget* buildBottomBar();
    void closeWith(bool changed);
    QCoro::Task<bool> confirmPendingCancellation();

    SaleDetailsStartup* m_startup;
    std::vector<SoldProductModel> m_lines;     // effective lines of the last redraw
    QVBoxLayout* m_column = nullptr;
    QLabel* m_title = nullptr;
    QWidget* m_content = nullptr;
    QWidget* m_bottomBar = nullptr;
    bool m_cancelling = false;
    bool m_closing = false;
    RestyleOnce m_restyle{this, [this] { restyle(); }};
};
