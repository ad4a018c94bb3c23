// Windows: the module file name of the program itself.
#include "platform/executable_path.h"

#include <windows.h>

#include <vector>

namespace platform {

QString executableDirectory()
{
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, buffer.data(), DWORD(buffer.size()));
        if (length == 0)
            return {};
        if (length < buffer.size()) {
            QString path = QString::fromWCharArray(buffer.data(), int(length));
            path.replace(QLatin1Char('\\'), QLatin1Char('/'));
            return path.left(path.lastIndexOf(QLatin1Char('/')));
        }
        buffer.resize(buffer.size() * 2);
    }
}

} // namespace platform
