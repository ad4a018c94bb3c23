#pragma once

#include "app/data/models/pos/create_transaction_model.h"
#include "app/data/models/pos/customer_model.h"
#include "app/data/models/pos/package_models.h"
#include "app/data/models/pos/service_package_models.h"
#include "app/data/models/pos/transaction_response_model.h"
#include "app/services/printing/receipt_ticket_data.h"

#include <QHash>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

inline constexpr const char* kDefaultReceiptFooter = "MERCI DE VOTRE FIDÉLITÉ, À BIENTÔT !";

// What the selling screen knew of a sale when it was recorded: the receipt of that sale (and its
// copy, and a later mobile-money validation) is printed from these values, whatever the screen
// holds by then.
struct ReceiptSaleValues {
    std::optional<CreateTransactionModel> pendingSaleRequest; // the request sent for the sale
    std::optional<double> amountGiven; // the amount handed over; none: the request's amount
    bool isGiftSale = false;
    double saleTotal = 0;
    double saleTotalRounded = 0;
    double loyaltyPointsEarned = 0;
    bool loyaltyPointsCredited = false;
    std::optional<CustomerModel> selectedCustomer;
    QHash<QString, PackageDetails> cartPackageDetails;               // by cart line product id
    QHash<QString, ServicePackageDetails> cartServicePackageDetails; // by cart line product id
    QString receiptFooter = QString::fromUtf8(kDefaultReceiptFooter);
};

// One print of the sale: the backend's answer and what the caller decided.
struct ReceiptPrintArgs {
    TransactionResponseModel answer;
    double amountDue = 0; // still due, as the caller computed it
    bool isCopy = false;
    bool isProforma = false;
    std::optional<double> paid;
    std::optional<QString> receiptCustomerName;
    bool showRemainingLine = false;
};

// The receipt of the sale, with the footer read from the preference store.
QCoro::Task<ReceiptTicketData> _buildReceiptTicketData(ReceiptSaleValues sale, ReceiptPrintArgs args);
// The same with a footer already known.
ReceiptTicketData buildReceiptTicketData(const ReceiptSaleValues& sale, const ReceiptPrintArgs& args,
                                         const QString& footer);

// The trimmed "receipt_footer" when it is not blank, else currentFooter.
QCoro::Task<QString> _getReceiptFooterMessage(QString currentFooter = QString::fromUtf8(kDefaultReceiptFooter));

// The selected customer's full name, else the answer's customer's, else the given name; none
// when all are blank.
std::optional<QString> _resolveReceiptCustomerName(const std::optional<CustomerModel>& selectedCustomer,
                                                   const TransactionResponseModel& answer,
                                                   const std::optional<QString>& name = std::nullopt);

// The signed-in user records sales that a cashier collects later (cashier mode, not a cashier).
bool _isCashierModeSeller();

// True when the signed-in user may not print this receipt (no "MOB.Sale.Print", or a cashier-mode
// seller without "MOB.Sale.PrintUncashed"); the user is then told `message` through tellUser.
bool _blockPrintForCashierModeSeller(const std::function<void(const QString&)>& tellUser, const QString& message);
