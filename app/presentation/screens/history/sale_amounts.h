#pragma once

// The amount rules of the sales history, shared by the sales lists (all sales, sales by seller)
// and by the sale details screen. Free of any screen state.
//
//   resolvedSaleDisplayTotal(sale)   the amount a list shows for a sale (raise it with
//                                    saleAmountText / std::ceil before showing it)
//   txAmount(payment)                the amount a payment line shows, read from its text when
//                                    the number is 0 ("1 500 F" -> 1500, "1 500,50" -> 1500.5)
//   extractTaxAmount(taxes, sub)     the tax amount of a reference search's "taxes" value

#include "app/data/models/pos/sale_history_model.h"
#include "app/data/models/pos/sold_product_model.h"
#include "app/data/models/pos/transaction_model.h"
#include "app/data/models/record.h"

#include <QString>

#include <optional>
#include <vector>

class SaleRows;

// ---- list amounts ----------------------------------------------------------------------------
double saleAsDouble(const rec::Number& value);
// The unit price a line counts at: the promotion applied to the line amount (else the selling
// price) when there is a positive rate; else the smaller of two positive prices; else the
// positive one; else 0.
double saleEffectiveUnitPrice(const SoldProductModel& line);
// Sum of quantity x saleEffectiveUnitPrice over the lines; 0 without lines.
double saleProductsTotal(const SaleHistoryModel& sale);
// The amount shown for a sale in lists and summaries (not rounded), first rule that applies:
//   1. fully paid with paid > 0: paid, lowered to the total when there is one (the lines' total
//      would leave out the sale's taxes);
//   2. lines > 0, paid > 0, paid <= lines + 1 and total > lines: the lines' total;
//   3. total <= 0 and paid > 0: paid;
//   4. remaining <= 0, paid > 0 and paid < total: paid;
//   5. total.
double resolvedSaleDisplayTotal(const SaleHistoryModel& sale);
// An amount as the history lists and details show it: raised to the next whole franc, in the
// one money form (1499.2 -> "1 500 F CFA").
QString saleAmountText(double amount);

// The sums the all-sales list shows above its rows: every sale counts with its display total,
// as cancelled (saleIsCancelled) or else as validated (pending, credit, failed and not
// synchronised sales included).
struct SaleSummary {
    double total = 0;
    double validated = 0;
    double cancelled = 0;
    int validatedCount = 0;
    int cancelledCount = 0;
};
SaleSummary summarizeSales(const std::vector<SaleHistoryModel>& sales);
// The same from what a list keeps of each sale.
SaleSummary summarizeSales(const SaleRows& sales);

// ---- sale identities ---------------------------------------------------------------------------
// A sale id the backend knows: trimmed, not empty, not "0", not the all-zero UUID.
bool isValidServerSaleId(const QString& id);
// The sale has at least one payment line and every line's amount is 0.
bool allTxZero(const SaleHistoryModel& sale);

// ---- sale details amounts ----------------------------------------------------------------------
// A JSON number as a double; any other value by its text, trimmed and parsed as a decimal
// number; 0 when absent or unreadable.
double asDouble(const rec::Json& value);
// The smaller of two positive prices, else the positive one, else 0 (no promotion applied).
double effectiveUnitPriceFromSoldProduct(const SoldProductModel& line);
// The payment's amount when not 0; else its amountString read as the backend writes an amount
// for display (rec::displayedAmount: "1 500,50 F" is 1500.5); the amount (0) when it does not read.
double txAmount(const TransactionModel& payment);
// The tax amount in a "taxes" value, never negative: a number or numeric text as it is; a list
// summed entry by entry; a map as one entry. An entry map gives its "amount", "taxAmount",
// "value" or "taxes" (first present), else its rate "taxeValue"/"taxValue" as a percentage of
// subtotal (or as a fixed amount when "isFixAmount" is true).
double extractTaxAmount(const rec::Json& value, double subtotal);
// A Bluetooth device address as saved: six hexadecimal pairs separated by ":" or "-", or twelve
// hexadecimal digits, trimmed; none for anything else (a serial port name "COM3" included).
std::optional<QString> normalizeBluetoothAddress(const std::optional<QString>& text);
