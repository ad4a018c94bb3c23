#pragma once

// A cash sale kept in the offline queue and uploaded later: its upload is a write of the record
// of unsettled writes (kind "offlineSale", target "offlineSale:<sale key>"). Its look-up: by the
// id an answer named that could not be looked up then ("serverSalesId"), by the sale's id, else by its local reference in the search and the reports of today and yesterday,
// with its id, or else its amount and day.

#include "app/data/models/numeric_payment/direct_payment_model.h"
#include "app/data/models/pos/create_transaction_model.h"
#include "app/data/models/pos/sale_history_model.h"
#include "app/data/models/pos/transaction_response_model.h"
#include "app/data/writes/unsettled_writes.h"
#include "app/data/writes/write_outcome.h"
#include "app/data/writes/write_pipeline.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

struct WriteKind;

// What identifies a queued sale on the backend besides its reference.
struct OfflineSaleIdentity {
    QString salesId;   // the locally made sale id; empty when the row has none
    double amount = 0; // the request's amount
    QString day;       // "yyyy-MM-dd" of the queueing, local time; empty when unknown

    // As kept in the record of unsettled writes, with the sale's local reference.
    rec::Json toIdentity(const QString& reference) const;
    static OfflineSaleIdentity fromIdentity(const rec::Json& identity);
    // The local day ("yyyy-MM-dd") of a date as the backend or the queue writes it; empty when it
    // does not read.
    static QString dayOf(const QString& dateText);
};

// A queued sale's upload as the write pipeline sends it.
struct OfflineSaleSend {
    CreateTransactionModel request; // as it goes to the backend
    DirectPaymentModel payment;
    QString key;                    // what the record's target is made of (one per queued sale)
    QString localSaleId;
    QString localReference;
    OfflineSaleIdentity identity;
};

// What the create answer and the checks made right after it told, for the sender.
struct OfflineSaleAnswer {
    std::optional<TransactionResponseModel> response;
    std::optional<SaleHistoryModel> resolved; // the backend's copy, when found
    QString serverReference;
    // The answer named the backend's id for the sale, which could not be looked up: the sale may
    // be held under that id alone.
    bool serverIdUnanswered = false;
    // The sender went, or its session ended, before the answer was taken.
    bool ended = false;
};

// The sender's part in an upload: called right before the request leaves and once its answer is
// in; `ended` tells that the answer is no longer the sender's to take (it is then left unknown).
struct OfflineSaleHooks {
    std::function<void()> sending;
    std::function<void()> answered;
    std::function<bool()> ended;
};

namespace OfflineSaleWrite {

// The kind's name, as stored in the record of unsettled writes.
inline constexpr const char* kind = "offlineSale";

// The record's target of a queued sale's upload.
QString target(const QString& key);
// The upload for the pipeline: the create request, then, when its answer does not say the sale
// was taken, the checks by the ids it names and by the sale's reference. Done when the backend is
// seen to hold the sale; refused, with the backend's words, on a readable answer that it was not
// taken (a refusal status, or an answer that is not a success) that no check contradicts;
// notSent when nothing reached the backend; unknown otherwise (an answer that names an id that
// cannot be looked up included). `told` gets what the answer and the checks said.
WriteOrder order(OfflineSaleSend sale, std::shared_ptr<OfflineSaleAnswer> told, OfflineSaleHooks hooks = {});

// An id the backend may have given a sale ("0" and the nil UUID are none).
bool isValidServerSaleId(const QString& id);
// What one look at the backend for a sale's reference told.
struct ReferenceListing {
    WriteOutcome outcome = WriteOutcome::unknown;
    // A sale of the same amount is listed under the reference on another day: maybe this sale
    // dated by the backend's own clock (the outcome is then unknown).
    bool lookAlike = false;
};
// One look at the backend for the sale with this reference: done when listed with its id or its
// amount and day, notDone when the search answered without it, unknown without an answer or with
// a look-alike.
QCoro::Task<ReferenceListing> findOnce(QString reference, OfflineSaleIdentity sale);
// The record's look-up of a queued sale whose create answer was lost, asked once.
QCoro::Task<WriteLookUp<rec::Json>> lookUpQueuedSale(rec::Json identity);

WriteKind writeKind();

} // namespace OfflineSaleWrite
