#pragma once

namespace platform {

// Gives the memory the process has freed back to the system where the allocator would keep it
// resident (glibc keeps what its arenas freed), so that the resident set falls after a large
// release such as a session's catalogue and pictures. It walks the whole heap: call it on a
// worker thread, never on the UI thread.
void returnFreedMemory();

} // namespace platform
