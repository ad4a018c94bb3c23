#pragma once

#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

// The content of one printed receipt, built by the selling screen, the cashier desk and the
// sale-details screen from a sale, then handed to a receipt layout. Plain values: nothing here
// depends on the printer.

// One content product or service of a package line, printed under it.
struct ReceiptPackageChild {
    QString name;
    double quantity = 0;

    bool operator==(const ReceiptPackageChild&) const = default;
};

// One sold line, in cart order.
struct ReceiptLineItem {
    QString name;
    double quantity = 0;  // integer or decimal
    double unitPrice = 0; // francs; the promotional price when one was applied
    std::vector<ReceiptPackageChild> children; // empty for an ordinary product

    double lineTotal() const { return quantity * unitPrice; }

    bool operator==(const ReceiptLineItem&) const = default;
};

struct ReceiptTicketData {
    std::optional<QString> saleReference; // printed as the ticket number
    QDateTime date;                       // local date-time of the sale
    QString sellerName;                   // "" or "-" when unknown
    std::optional<QString> cashierName;
    std::optional<QString> customerName;
    bool isProforma = false;
    bool isCopy = false;
    bool isGift = false;
    bool notCashedIn = false; // recorded in cashier mode, not yet collected
    std::vector<ReceiptLineItem> lines;
    double subtotal = 0;         // sum of the line amounts, without tax
    double taxes = 0;            // total minus subtotal
    double total = 0;            // taxes included
    double proformaTotal = 0;    // the total printed on a proforma
    double amountReceived = 0;   // handed over, or already paid
    double remainingAmount = 0;  // still to pay
    double loyaltyPointsAdded = 0;
    bool changeCreditedToCard = false;
    bool showRemainingLine = false; // print the remaining line even when it is 0
    QString footerMessage;

    // What is given back: amountReceived - total when positive, else 0.
    double changeAmount() const;
    // The second copy: this receipt with isCopy set.
    ReceiptTicketData copyWith() const;

    bool operator==(const ReceiptTicketData&) const = default;
};
