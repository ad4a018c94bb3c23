#pragma once

#include <string>

namespace bench {

// This process's resident set in kB (Linux); -1 where the system does not say.
long residentKb();
// The resident set of the empty maximised window (benchmarks/empty_window, beside this program)
// at its first frame, from its own report; -1 when it cannot be run.
long emptyWindowKb();
// Where the resident set goes (Linux): anonymous and file-backed pages, the allocator's memory in
// use and kept free, and the number of threads. Empty where the system does not say.
std::string residentBreakdown();

} // namespace bench
