// Windows: large pages need a privilege an ordinary user does not hold; nothing to ask.
#include "platform/large_pages.h"

namespace platform {

void preferLargePages(void*, size_t)
{
}

} // namespace platform
