#pragma once

#include "app/data/models/pos/create_transaction_model.h"

#include <QString>

#include <qcoro/qcorotask.h>

class PosCartNotifier;
class SellProductsScreen;
class SellProductsScreenState;

// The cart's lines plus taxes, rounded up to whole francs: the total a proforma prints.
qint64 _proformaTotalOf(const PosCartNotifier& cart);

// The sale request a proforma is printed from (never sent): the cart's lines, its total with
// taxes, the session's merchant and storage location, the chosen customer and loyalty card.
CreateTransactionModel proformaRequest(const PosCartNotifier& cart, const SellProductsScreenState& state);

// Prints the cart as a proforma (no ticket number, the proforma total, no copy) on the built-in
// printer, else by the Windows path; nothing is recorded and the screen's sale request is left
// alone. A user who may not print is told "Impression non autorisée.". True when it reached a
// printer.
QCoro::Task<bool> _printProforma(SellProductsScreen& screen, const PosCartNotifier& cart);
