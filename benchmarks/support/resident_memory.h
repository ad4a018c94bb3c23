#pragma once

namespace bench {

// This process's resident set in kB (Linux); -1 where the system does not say.
long residentKb();
// The resident set of the empty maximised window (benchmarks/empty_window, beside this program)
// at its first frame, from its own report; -1 when it cannot be run.
long emptyWindowKb();

} // namespace bench
