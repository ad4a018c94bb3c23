#pragma once

// A cash-in whose reply was lost (no answer in time, a closed connection, a gateway's answer) may
// have been recorded. The sale, read again by its id, tells it by what the cash-in sent, never by
// what the sale owes alone:
//
//   with an amount   the payment line it did not hold before (see sale_payment_look_up.h: by the
//                    payment's reference, else by the amount among the new lines), or, when the
//                    sale lists no lines, a paid amount that is what it was plus the amount sent;
//                    not done while it still awaits cash-in, owing what it did with no new line;
//   without one      (nothing was left to pay, a gift, a credit: no payment line tells it) the
//                    sale pending at the press now marked cashed in; not done while it still
//                    awaits cash-in.
// Without the sale's details only a sale marked cashed in tells (done). The pipeline reads the
// sale just before the cash-in is sent (its "before": what it owed, was paid and listed); what
// the desk read at the press stands in only when that read does not come.

#include "app/data/models/pos/cash_in_sale_result.h"
#include "app/data/models/pos/sale_history_model.h"
#include "app/data/writes/sale_payment_look_up.h"
#include "app/data/writes/write_outcome.h"

#include <qcoro/qcorotask.h>

#include <optional>

struct CashInSent {
    SalePaymentSent payment;         // sale id, amount, reference, what the sale owed and listed
    bool amountSent = false;         // the request carried an amount above 0
    std::optional<double> paidBefore; // what the sale had been paid; none: not known

    // What the desk sends for a sale: amount (none: nothing left to pay), the payment's reference,
    // and the sale as read at the press (none: it could not be read).
    static CashInSent of(const QString& saleId, std::optional<double> amount, const std::optional<QString>& reference,
                         const std::optional<SaleHistoryModel>& saleBefore);

    // As kept in the record of unsettled writes (its identity), and read back after a restart.
    rec::Json toIdentity() const;
    static CashInSent fromIdentity(const rec::Json& identity);
};

// What the sale, as read again, says of the cash-in.
WriteOutcome cashInOutcome(const CashInSent& sent, const SaleHistoryModel& now);

// Reads the sale by its id once; the record is the sale read, whatever the outcome.
QCoro::Task<WriteLookUp<SaleHistoryModel>> lookUpCashIn(CashInSent sent);

struct WriteKind;
struct WriteOrder;

// A cash-in at the cashier desk (kind "cashIn"), on its sale's target: one payment towards a sale
// at a time while one is unknown, from whatever screen.
namespace CashInWrite {

// The kind's name, as stored in the record of unsettled writes.
inline constexpr const char* kind = "cashIn";

struct Payment {
    std::optional<double> amount;
    std::optional<QString> method;
    std::optional<QString> transactionTypeCode;
    std::optional<QString> paymentReference;
    std::optional<bool> isGift;
    std::optional<QString> loyaltyCardReference;
};

// The cash-in of the sale as the pipeline sends it; saleAtPress: the sale as the desk read it.
WriteOrder order(const QString& saleId, const Payment& payment, const std::optional<SaleHistoryModel>& saleAtPress);
// What a done cash-in holds (its answer, or the sale a look-up read), as its answer would tell it.
CashInSaleResult resultOf(const QString& saleId, const rec::Json& held, bool foundByLookUp);
WriteKind writeKind();

} // namespace CashInWrite
