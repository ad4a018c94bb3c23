// Windows: the process heap is compacted; its free blocks are given back to the system.
#include "platform/freed_memory.h"

#include <windows.h>

namespace platform {

void keepLittleFreedMemory()
{
    // The process heap gives large free blocks back on its own.
}

void returnFreedMemory()
{
    HeapCompact(GetProcessHeap(), 0);
}

} // namespace platform
