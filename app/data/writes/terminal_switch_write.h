#pragma once

// The switch of a terminal user's activation (kind "terminalSwitch", target "terminal:<id>"). The
// backend toggles: the request carries no wanted state, so a second press sent while the first's
// outcome is unknown could undo it. The terminal's activation is read just before the send (the
// pipeline's "before"); a look-up reads the list again: the opposite activation is done; the same
// one is not done yet (past its settle time, not done); a list without the terminal tells nothing.

#include "app/data/writes/unsettled_writes.h"
#include "app/data/writes/write_outcome.h"
#include "app/data/writes/write_pipeline.h"

#include <QString>

#include <qcoro/qcorotask.h>

struct WriteKind;

namespace TerminalSwitchWrite {

// The kind's name, as stored in the record of unsettled writes.
inline constexpr const char* kind = "terminalSwitch";

QString target(const QString& terminalId);
WriteOrder order(const QString& terminalId);

QCoro::Task<WriteLookUp<rec::Json>> lookUp(UnsettledWrite write);
WriteKind writeKind();

} // namespace TerminalSwitchWrite
