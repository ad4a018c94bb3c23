// Linux (glibc): malloc_trim gives the free pages of every arena back to the system.
#include "platform/freed_memory.h"

#include <malloc.h>

namespace platform {

void returnFreedMemory()
{
    malloc_trim(0);
}

} // namespace platform
