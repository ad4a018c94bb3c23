#pragma once

#include "app/data/models/pos/customer_model.h"
#include "app/data/models/pos/sold_product_model.h"
#include "app/presentation/state/app_owners.h"
#include "app/utils/enums.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>
#include <vector>

class QWidget;

// What the cashier chose in the payment dialog, before any reference was asked.
struct _CashierPaymentOutcome {
    PosPaymentMethod method = PosPaymentMethod::cash;
    PosSaleType saleType = PosSaleType::normal;
    double paidAmount = 0;
    std::optional<QString> giftReason;
    std::optional<QString> loyaltyCardReference;
    bool changeHandled = false;
    double changeAmount = 0;
};

// The change the cashier chose to credit to the customer's loyalty card: the desk sends it only
// once the cash-in succeeded, so that a refused cash-in credits nothing.
struct CashierChangeCredit {
    QString cardReference;
    double amount = 0;
};

// What the desk sends with the cash-in. amount is what is collected on the sale: the amount
// handed over, never more than what is due (0 for a gift).
struct CashierPaymentResult {
    QString method;
    QString transactionTypeCode;
    double amount = 0;
    std::optional<QString> paymentReference;
    std::optional<QString> loyaltyCardReference;
    bool isGift = false;
    std::optional<CashierChangeCredit> changeCredit;
};

// The result for an outcome whose payment reference (when its method needs one) is known:
// method text and type code by the method, the amount capped at amountDue.
CashierPaymentResult _cashierResultOf(const _CashierPaymentOutcome& outcome, double amountDue,
                                      const QString& method, std::optional<QString> paymentReference);

// The cashier desk's payment dialog for a pending sale: the amount handed over, the sale type,
// the method and the change (the selling screen's payment dialog, framed for the desk: its title
// names the sale, the lines can be unfolded, and the rest to collect shows when it differs from
// the total). Mobile money, cheque and other then ask for the payment's reference. None when
// the cashier gave up (dialog or reference dialog closed) or context went away.
QCoro::Task<std::optional<CashierPaymentResult>> showCashierPaymentDialog(QWidget* context, AppOwners owners,
                                                                          std::optional<CustomerModel> customer,
                                                                          std::vector<SoldProductModel> salesProducts,
                                                                          std::optional<QString> saleReference,
                                                                          double totalAmount, double amountDue);
