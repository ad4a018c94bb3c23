#pragma once

#include "app/config/app_texts.h"
#include "app/presentation/screens/selling/receipt_ticket_builder.h"
#include "app/services/printing/printer_transport_order.h"

#include <QPointer>
#include <QSet>
#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>

class ReceiptPrintService;

// The selling screen's print operations: each checks that the user may print, builds the receipt
// from the sale's values and hands it to the receipt service for one kind of printer. Each gives
// true only when the receipt reached a printer; a refused print tells the user `blockedMessage`
// (by default "Vente enregistrée.", the caller's own text for a proforma).
class SaleReceiptPrinter {
public:
    using TellUser = std::function<void(const QString&)>;

    static QString saleRecordedMessage() { return Texts::saleRecorded(); }

    // context: the screen the messages are shown over; tellUser: shows the green message.
    SaleReceiptPrinter(ReceiptPrintService& service, QPointer<QWidget> context, TellUser tellUser);

    // The terminal's built-in printer, with a ruled top when double printing is on.
    QCoro::Task<bool> _landiPrintVectorReceipt(ReceiptSaleValues sale, ReceiptPrintArgs args, bool doublePrint,
                                               QString blockedMessage = saleRecordedMessage());
    // The ticket or the A4 document, by the Windows printer mode (a mode the user chose is kept).
    QCoro::Task<bool> _printOnWindows(ReceiptSaleValues sale, ReceiptPrintArgs args,
                                      QString blockedMessage = saleRecordedMessage());
    QCoro::Task<bool> _printA4Receipt(ReceiptSaleValues sale, ReceiptPrintArgs args,
                                      QString blockedMessage = saleRecordedMessage());
    // The ESC/POS ticket by the printer transport order; onDeviceConnected gets a Bluetooth
    // printer that connected on the way.
    QCoro::Task<bool> _bluetoothPrintReceipt(ReceiptSaleValues sale, ReceiptPrintArgs args,
                                             PrinterTransportOrder::OnDeviceConnected onDeviceConnected = {},
                                             QString blockedMessage = saleRecordedMessage());

    // The receipt of a mobile-money sale that the backend has now validated (built-in printer,
    // else the configured printer, with the copy when double printing is on). A sale is printed
    // once: a call for a sale being printed or already printed returns false at once.
    QCoro::Task<bool> _printReceiptOnMomoPayment(QString saleId, ReceiptSaleValues sale, ReceiptPrintArgs args,
                                                 bool doublePrint, std::function<void()> onNotConfigured);

private:
    using Print = std::function<QCoro::Task<bool>(QPointer<QWidget> context, ReceiptTicketData data)>;

    bool refused(const QString& blockedMessage) const;
    // Unless printing is refused: builds the receipt and prints it while the screen is there.
    QCoro::Task<bool> printIfAllowed(ReceiptSaleValues sale, ReceiptPrintArgs args, QString blockedMessage, Print print);

    ReceiptPrintService& m_service;
    QPointer<QWidget> m_context;
    TellUser m_tellUser;
    QSet<QString> m_momoSales; // printing or printed
};
