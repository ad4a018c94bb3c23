#pragma once

// The cancellation of a sale (kind "saleCancellation", target "sale:<id>", shared with every
// payment, cash-in and edit of that sale: a cancellation contradicts them all), recorded or still
// awaiting its cash-in. The sale's state is read just before the send (the pipeline's "before");
// a look-up reads the sale again: cancelled ("02") is done; still there and not cancelled is not
// done yet; a pending sale that is gone was cancelled; anything else (no answer, another sale's
// copy, a recorded sale that cannot be found) tells nothing.

#include "app/data/models/pos/sale_history_model.h"
#include "app/data/writes/unsettled_writes.h"
#include "app/data/writes/write_outcome.h"
#include "app/data/writes/write_pipeline.h"

#include <QString>

#include <qcoro/qcorotask.h>

struct WriteKind;

namespace SaleCancellationWrite {

// The kind's name, as stored in the record of unsettled writes.
inline constexpr const char* kind = "saleCancellation";

QString target(const QString& saleId);
rec::Json identity(const QString& saleId, bool pending);
// The sale's id as the backend holds it: the one its reference leads to, when the backend finds a
// sale carrying exactly that reference; else the id given.
QCoro::Task<QString> saleIdOf(QString saleId, QString reference);
bool isCancelled(const SaleHistoryModel& sale);
// The write of a recorded sale's cancellation (saleId as saleIdOf gives it), and of a pending one.
WriteOrder recordedOrder(const QString& saleId, const QString& reference, const QString& reason);
WriteOrder pendingOrder(const QString& saleId);
// The sale a done cancellation leaves: the one the look-up read, else `shown` marked cancelled.
SaleHistoryModel cancelledSale(const rec::Json& record, SaleHistoryModel shown);

QCoro::Task<WriteLookUp<rec::Json>> lookUp(UnsettledWrite write);
WriteKind writeKind();

} // namespace SaleCancellationWrite
