#pragma once

namespace platform {

// Tells the allocator to keep little of what the process frees, once at start-up, before the
// worker threads start: glibc otherwise gives each of up to eight arenas per core to the worker
// threads, keeps what every arena freed, and raises the size from which a block has its own
// mapping as large blocks are freed, so that a decoded catalogue's text and tree stay resident
// after they are gone. Nothing to do where the allocator gives back on its own.
void keepLittleFreedMemory();

// Gives the memory the process has freed back to the system where the allocator would keep it
// resident (glibc keeps what its arenas freed), so that the resident set falls after a large
// release such as a session's catalogue and pictures. It walks the whole heap: call it on a
// worker thread, never on the UI thread.
void returnFreedMemory();

} // namespace platform
