#pragma once

// The pause switch of the online point of sale (kind "posSwitch", target "pos"). The backend
// toggles between active and paused: the request carries no wanted state, so a second press sent
// while the first's outcome is unknown could undo it. The point of sale's state is read just
// before the send (the pipeline's "before"); a look-up reads it again (toggle_evidence.h).

#include "app/data/writes/unsettled_writes.h"
#include "app/data/writes/write_outcome.h"
#include "app/data/writes/write_pipeline.h"

#include <QString>

#include <qcoro/qcorotask.h>

struct WriteKind;

namespace PosSwitchWrite {

// The kind's name, as stored in the record of unsettled writes.
inline constexpr const char* kind = "posSwitch";

QString target();
WriteOrder order();

QCoro::Task<WriteLookUp<rec::Json>> lookUp(UnsettledWrite write);
WriteKind writeKind();

} // namespace PosSwitchWrite
