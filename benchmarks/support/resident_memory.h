#pragma once

#include <string>

namespace bench {

// This process's resident set in kB (Linux); -1 where the system does not say.
long residentKb();
// The largest resident set of this process since it started or since the last resetPeakResident()
// (Linux: VmHWM); -1 where the system does not say.
long peakResidentKb();
// Starts the peak of peakResidentKb() anew from the present resident set (Linux 4.0 and later:
// /proc/self/clear_refs); false where the system cannot.
bool resetPeakResident();
// The resident set of the empty maximised window (benchmarks/empty_window, beside this program)
// at its first frame, from its own report; -1 when it cannot be run.
long emptyWindowKb();
// The machine's load averages over 1, 5 and 15 minutes, "1.52 3.40 2.10" (Linux); "unknown"
// where the system does not say. Other work slows every figure: print it beside them.
std::string loadAverage();
// Where the resident set goes (Linux): anonymous and file-backed pages, the allocator's memory in
// use and kept free, and the number of threads. Empty where the system does not say.
std::string residentBreakdown();

} // namespace bench
