#pragma once

// An income or an expense filed from the finance operation page (kind "financeOperation", target
// "finances": while one is unknown, no other is sent from this device). The operations listed
// just before the send are its evidence (the pipeline's "before"); a look-up finds it among the
// operations listed since: one not listed before, of its type and amount, and of its reference and
// description when they were sent. Two alike since tell nothing.

#include "app/data/models/pos/beneficiary_finance_model.h"
#include "app/data/writes/unsettled_writes.h"
#include "app/data/writes/write_outcome.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

struct WriteKind;
struct WriteOrder;

namespace FinanceOperationWrite {

// The kind's name, as stored in the record of unsettled writes.
inline constexpr const char* kind = "financeOperation";

QString target();
rec::Json identity(const QString& type, double amount, const QString& category, const QString& description,
                   const QString& reference, const std::optional<QString>& sessionId);

// The ids of the operations listed now (none without an answer): what an operation, a deposit or
// a withdrawal is told from once sent.
QCoro::Task<std::optional<rec::Json>> idsListedNow(rec::Json identity);
// The one operation listed now that `mayBeIt` takes for the write of `identity`: absent when none
// is, no answer without the list or when two are.
QCoro::Task<WriteLookUp<rec::Json>> findOneSince(rec::Json identity, bool (*mayBeIt)(const BeneficiaryFinanceModel&, const rec::Json&));

// Whether an operation listed after the send may be the one sent.
bool mayBe(const BeneficiaryFinanceModel& operation, const rec::Json& identity);
QCoro::Task<WriteLookUp<rec::Json>> lookUp(UnsettledWrite write);

// The operation as the pipeline sends it (the operations listed just before it are read by the
// pipeline: one whose answer is lost is looked up among those listed since).
WriteOrder order(const QString& type, double amount, const QString& category, const QString& description, const QString& reference,
                 const std::optional<QString>& sessionId, const std::optional<QString>& storageLocationId);
WriteKind writeKind();

} // namespace FinanceOperationWrite
