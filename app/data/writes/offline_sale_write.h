#pragma once

// A cash sale kept in the offline queue and uploaded later: its upload is a write of the record
// of unsettled writes (kind "offlineSale", target "offlineSale:<sale key>"). Its look-up: by the
// id an answer named that could not be looked up then ("serverSalesId"), by the sale's id, else by its local reference in the search and the reports of today and yesterday,
// with its id, or else its amount and day.

#include "app/data/writes/unsettled_writes.h"
#include "app/data/writes/write_outcome.h"

#include <QString>

#include <qcoro/qcorotask.h>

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

namespace OfflineSaleWrite {

// An id the backend may have given a sale ("0" and the nil UUID are none).
bool isValidServerSaleId(const QString& id);
// One look at the backend for the sale with this reference: done when listed with its id or its
// amount and day, notDone when the search answered without it, unknown without an answer.
QCoro::Task<WriteOutcome> findOnce(QString reference, OfflineSaleIdentity sale);
// The record's look-up of a queued sale whose create answer was lost, asked once.
QCoro::Task<WriteLookUp<rec::Json>> lookUpQueuedSale(rec::Json identity);

WriteKind writeKind();

} // namespace OfflineSaleWrite
