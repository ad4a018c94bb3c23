#pragma once

#include "app/data/models/pos/transaction_response_model.h"

#include <QWidget>

#include <qcoro/qcorotask.h>

#include <optional>

class QLabel;
class QListView;
class QPushButton;
class QStandardItemModel;
class QToolButton;
class SellProductsScreen;

// The two panels that can cover the selling screen after a sale: the printer sheet (Bluetooth
// devices, the Windows printer, connect, print, scan, close) while printerSheet().shown(), and
// the sale-status overlay of a payment still awaited (paymentProgress().awaitingPayment() with lastSale().pendingSaleId()).
namespace SellPrinterSheet {

// Adds both panels over the screen; they follow the state on every redraw.
void install(SellProductsScreen& screen);

// The sheet's actions.
QCoro::Task<> _chooseWindowsPrinter(SellProductsScreen& screen);
QCoro::Task<> _printLastTransaction(SellProductsScreen& screen);
QCoro::Task<> _toggleConnection(SellProductsScreen& screen);
void _toggleScan(SellProductsScreen& screen);
void _closeSheet(SellProductsScreen& screen);
// The overlay's button for its status.
QCoro::Task<> _overlayAction(SellProductsScreen& screen);
// Stops waiting for the pending payment: the overlay goes, the sale stays pending on the backend
// (the sales history shows it) and the seller is told so.
void _stopWaiting(SellProductsScreen& screen);

// "Vente validée" and the others, for the sheet's status of lastSale().transaction() (sheet) or the
// pending sale's last payment (overlay: nothing for an unknown status).
QString sheetStatusText(const QString& status);
// The sheet's status of a recorded sale: its status's text, but the remainder left to pay for a
// sale recorded with one.
QString saleStateText(const std::optional<TransactionResponseModel>& sale);
QString overlayStatusText(const QString& status);
// What the overlay asks before it prints the receipt of a payment still awaited.
QString overlayPrintQuestion();

} // namespace SellPrinterSheet
