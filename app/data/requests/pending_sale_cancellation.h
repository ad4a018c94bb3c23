#pragma once

// The cancellation of a sale still awaiting its cash-in, told as the backend holds it: a refusal
// is not done; no answer (no reply, a time-out, a reply that does not read) is no refusal, so the
// sale is then read again by its id, with the usual pauses, until it tells (cancelled or gone:
// done; still there: not done) or the pauses run out (unknown: offer nothing before a check).

#include "app/data/writes/write_outcome.h"

#include <qcoro/qcorotask.h>

#include <QString>

#include <functional>

class Clock;

// alive tells whether the caller still wants the answer; the look-up stops when it does not.
QCoro::Task<WriteOutcome> cancelPendingSaleOrLookItUp(QString saleId, Clock& clock, std::function<bool()> alive);
