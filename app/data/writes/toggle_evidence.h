#pragma once

// The evidence of a switch the backend toggles (the request carries no wanted state): the state
// read just before the send, stored as the write's "before" ({"active": true|false}). A look-up
// reads the state again: the opposite one is done; the same one is not done yet; no state read
// tells nothing.

#include "app/data/models/record.h"
#include "app/data/writes/unsettled_writes.h"
#include "app/data/writes/write_outcome.h"

#include <optional>

namespace ToggleEvidence {

// The "before" of a write from the state read just before the send; none without a state.
std::optional<rec::Json> before(std::optional<bool> active);
// The state stored before the send; none when the write holds none.
std::optional<bool> activeBefore(const UnsettledWrite& write);
// What the state read now says of the write; `record` is what a done write holds.
WriteLookUp<rec::Json> judge(const UnsettledWrite& write, std::optional<bool> activeNow, rec::Json record);

} // namespace ToggleEvidence
