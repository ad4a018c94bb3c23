#pragma once

// A payment towards a recorded sale whose reply was lost (no answer in time, a closed connection,
// a reply that does not read) may have been recorded. The sale, read again by its id, tells it by
// its payment lines, never by what it owes alone: it may owe less through another payment (the
// cashier desk cashing it in, another seller paying), and a mobile-money push may be held, pending,
// while it owes what it did.
//
//   done     the sale holds a payment line it did not hold before that is this payment: the line
//            of its own reference (a mobile-money push: by that alone; a typed reference: and of
//            the amount sent), or, when it has no reference, a line of the amount sent (within
//            half a cent);
//   notDone  the sale holds no line it did not hold before and owes what it did (never for a
//            mobile-money push, which is told by its reference alone);
//   unknown  anything else, or the sale cannot be read.

#include "app/data/models/numeric_payment/direct_payment_model.h"
#include "app/data/models/pos/create_transaction_model.h"
#include "app/data/models/pos/sale_history_model.h"
#include "app/data/writes/write_outcome.h"

#include <qcoro/qcorotask.h>

#include <QString>

#include <optional>
#include <vector>

// The payment as it was sent, and the sale as the screen knew it before.
struct SalePaymentSent {
    QString saleId;
    double amount = 0;              // what the payment carried
    QString reference;              // its own reference; empty: none
    bool mobileMoneyPush = false;   // told by its reference alone
    std::optional<double> owedBefore; // none: not known
    std::optional<std::vector<TransactionModel>> linesBefore; // none: not known
    // Sent from the selling screen: once done, the rest of the sale is asked for and the receipt
    // printed, also when a look-up finds it later (its follow-up). Its type code and method go
    // on that receipt.
    bool followUp = false;
    QString typeCode;
    QString method;

    // The payment lines a sale lists; none when it reports a paid amount without any line (it did
    // not list them).
    static std::optional<std::vector<TransactionModel>> linesOf(const SaleHistoryModel& sale);

    // As kept in the record of unsettled writes (its identity), and read back after a restart.
    rec::Json toIdentity() const;
    static SalePaymentSent fromIdentity(const rec::Json& identity);
};

// What the sale, as read again, says of the payment.
WriteOutcome salePaymentOutcome(const SalePaymentSent& sent, const SaleHistoryModel& now);

// Reads the sale by its id once; the record is the sale read, whatever the outcome.
QCoro::Task<WriteLookUp<SaleHistoryModel>> lookUpSalePayment(SalePaymentSent sent);

// The record's target of every payment towards the sale: one at a time while one is unknown.
QString salePaymentTarget(const QString& saleId);

struct WriteKind;
struct WriteOrder;
// A payment towards a recorded sale, as the write pipeline sends it: the sale is read just before
// the send (its lines and what it owes), and looked up by its lines afterwards. One sent from the
// selling screen has a follow-up (the rest of the sale, its receipt); one from the sale's page has
// none.
namespace SalePaymentWrite {

// The kind's name, as stored in the record of unsettled writes.
inline constexpr const char* kind = "salePayment";
// The sale as the backend holds it just before a payment towards it leaves: what it owes, was paid
// and lists ("owedBefore", "paidBefore", "linesBefore"); an empty object when it cannot be read
// (then what the screen knew of it tells the payment).
QCoro::Task<std::optional<rec::Json>> saleBefore(rec::Json identity);
// The payment (`payment` the request's, `sent` what tells it) as the pipeline sends it, on its sale.
WriteOrder order(const SalePaymentSent& sent, const CreateTransactionModel& payment, const DirectPaymentModel& direct);
WriteKind writeKind();
} // namespace SalePaymentWrite
