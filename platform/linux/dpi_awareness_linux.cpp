// Linux: the window system scales windows itself; there is nothing to declare.
#include "platform/dpi_awareness.h"

namespace platform {

void enableDpiAwareness() {}

} // namespace platform
