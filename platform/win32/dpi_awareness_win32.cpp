// Windows: per-monitor DPI awareness, version 2 (Windows 10 1703 and later). The function is
// looked up at run time, so that older systems start unscaled instead of failing to load.
#include "platform/dpi_awareness.h"

#include <windows.h>

namespace platform {

void enableDpiAwareness()
{
    using SetContext = BOOL(WINAPI*)(HANDLE);
    const HMODULE user32 = GetModuleHandleW(L"user32.dll");
    if (!user32)
        return;
    const auto setContext =
        reinterpret_cast<SetContext>(reinterpret_cast<void*>(GetProcAddress(user32, "SetProcessDpiAwarenessContext")));
    if (setContext)
        setContext(reinterpret_cast<HANDLE>(static_cast<INT_PTR>(-4))); // DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2
}

} // namespace platform
