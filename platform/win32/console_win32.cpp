// Windows: a GUI program starts without a console. Attach to the console of the prompt that
// started it, or open one of its own under a debugger, and connect the C runtime's standard
// streams to it.
#include "platform/console.h"

#include <windows.h>

#include <cstdio>
#include <io.h>
#include <iostream>

namespace platform {
namespace {

// Points one standard stream at the console, unless the parent already redirected it
// (to a file or a pipe), which must stay as it is.
void connectStream(FILE* stream, DWORD handleId, int descriptor)
{
    const HANDLE current = GetStdHandle(handleId);
    if (current != nullptr && current != INVALID_HANDLE_VALUE && GetFileType(current) != FILE_TYPE_CHAR
        && GetFileType(current) != FILE_TYPE_UNKNOWN)
        return;
    FILE* reopened = nullptr;
    if (freopen_s(&reopened, "CONOUT$", "w", stream) != 0)
        _dup2(_fileno(stdout), descriptor);
}

void connectStandardStreams()
{
    connectStream(stdout, STD_OUTPUT_HANDLE, 1);
    connectStream(stderr, STD_ERROR_HANDLE, 2);
    std::ios::sync_with_stdio();
}

// A console of the program's own, for a run under a debugger without a parent console.
void openDebugConsole()
{
    if (!AllocConsole())
        return;
    connectStandardStreams();
}

QString lastErrorText()
{
    const DWORD code = GetLastError();
    wchar_t* buffer = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code,
        0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    QString text = length ? QString::fromWCharArray(buffer, int(length)).trimmed()
                          : QStringLiteral("error %1").arg(code);
    if (buffer)
        LocalFree(buffer);
    return text;
}

} // namespace

void attachDiagnosticConsole()
{
    if (AttachConsole(ATTACH_PARENT_PROCESS))
        connectStandardStreams();
    else if (IsDebuggerPresent())
        openDebugConsole();
}

std::optional<QString> setConsoleUtf8()
{
    if (!SetConsoleOutputCP(CP_UTF8) || !SetConsoleCP(CP_UTF8))
        return lastErrorText();
    return std::nullopt;
}

} // namespace platform
