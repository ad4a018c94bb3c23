#pragma once

#include <cstddef>

namespace platform {

// Asks the system to back a large buffer that is about to be filled (a catalogue's text, its
// list of products) with large pages where it can: a buffer of tens of megabytes then costs a
// few page faults instead of thousands, which on some virtual machines cost more than the
// copy itself. Only whole large pages inside the buffer are concerned; a hint, never a failure.
void preferLargePages(void* buffer, size_t bytes);

} // namespace platform
