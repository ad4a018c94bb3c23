// Windows: the module file name of the program itself, or of the module that holds an address.
#include "platform/executable_path.h"

#include <windows.h>

#include <vector>

namespace platform {
namespace {

// Gives the folder with forward slashes and no trailing one: C:\App\x.exe becomes C:/App. Empty
// when the system call fails.
QString directoryOfModule(HMODULE module)
{
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        const DWORD length = GetModuleFileNameW(module, buffer.data(), DWORD(buffer.size()));
        if (length == 0)
            return {};
        // A truncated name returns the full buffer size, so only a smaller length is complete;
        // otherwise the buffer doubles, 260 to 520.
        if (length < buffer.size()) {
            QString path = QString::fromWCharArray(buffer.data(), int(length));
            path.replace(QLatin1Char('\\'), QLatin1Char('/'));
            return path.left(path.lastIndexOf(QLatin1Char('/')));
        }
        buffer.resize(buffer.size() * 2);
    }
}

} // namespace

QString executableDirectory()
{
    return directoryOfModule(nullptr);
}

QString moduleDirectory(const void* address)
{
    HMODULE module = nullptr;
    // The address is looked up instead of a name, and the module's reference count stays
    // unchanged, so nothing needs freeing.
    const DWORD flags = GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT;
    if (!GetModuleHandleExW(flags, static_cast<LPCWSTR>(address), &module))
        return {};
    return directoryOfModule(module);
}

} // namespace platform
