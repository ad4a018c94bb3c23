#pragma once

// A ticket's check-in (kind "ticketCheckIn", target "ticket:<reference>"). The backend counts every
// check-in request as a validation, so a second request for a check-in whose reply was lost would
// count the holder in twice, or show their first entry as already validated.
//
// Just before it is sent, the validated tickets are read and the marks they hold of this ticket
// counted (the pipeline's "before": each listing of the ticket and each entry of its history); a
// look-up finds the check-in when the ticket shows more marks than that. Fewer or as many cannot
// tell yet: past its settle time the merchant decides.

#include "app/data/writes/unsettled_writes.h"
#include "app/data/writes/write_outcome.h"

#include <QString>

#include <qcoro/qcorotask.h>

struct WriteKind;

namespace TicketCheckInWrite {

QString target(const QString& reference);
rec::Json identity(const QString& reference);

QCoro::Task<WriteLookUp<rec::Json>> lookUp(UnsettledWrite write);

WriteKind writeKind();

} // namespace TicketCheckInWrite
