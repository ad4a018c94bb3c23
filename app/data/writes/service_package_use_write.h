#pragma once

// One use of a service line of a customer's package (kind "servicePackageUse", target
// "servicePackageContent:<line id>"). The uses left on the line are read just before the send
// (the pipeline's "before"); a look-up reads the customer's packages again: one use less is done,
// as many is not done yet (past its settle time, not done), anything else tells nothing.

#include "app/data/writes/unsettled_writes.h"
#include "app/data/writes/write_outcome.h"
#include "app/data/writes/write_pipeline.h"

#include <QString>

#include <qcoro/qcorotask.h>

struct WriteKind;

namespace ServicePackageUseWrite {

// The kind's name, as stored in the record of unsettled writes.
inline constexpr const char* kind = "servicePackageUse";

QString target(const QString& contentId);
WriteOrder order(const QString& customerId, const QString& contentId);

QCoro::Task<WriteLookUp<rec::Json>> lookUp(UnsettledWrite write);
WriteKind writeKind();

} // namespace ServicePackageUseWrite
