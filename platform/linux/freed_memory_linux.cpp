// Linux (glibc): fewer arenas, large blocks in their own mappings, and malloc_trim to give the
// free pages of every arena back to the system.
#include "platform/freed_memory.h"

#include <malloc.h>

namespace platform {

namespace {

// At most eight arenas, not eight per core: each arena keeps its free pages resident, yet the
// catalogue is decoded in parts on every core at sign-in, and with fewer arenas the UI thread
// waits on the decoding threads' allocator locks while it builds the main screen.
constexpr int kArenas = 8;
// Blocks from this size on (a reply's text, a list's array) have their own mapping, given back
// to the system as soon as they are freed. Fixed, so that freeing a large block does not raise it.
constexpr int kOwnMappingFromBytes = 64 * 1024;
// Free memory at the top of an arena is given back past this much; fixed for the same reason.
// Small: malloc_trim gives back the free blocks of every arena, but the top of a pool thread's
// arena only goes back here, as a large block is freed in it; with a bound of megabytes each
// arena kept that much resident after every sign-in.
constexpr int kTrimTopPastBytes = 128 * 1024;

} // namespace

void keepLittleFreedMemory()
{
    mallopt(M_ARENA_MAX, kArenas);
    mallopt(M_MMAP_THRESHOLD, kOwnMappingFromBytes);
    mallopt(M_TRIM_THRESHOLD, kTrimTopPastBytes);
}

void returnFreedMemory()
{
    malloc_trim(0);
}

} // namespace platform
