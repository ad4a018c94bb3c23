// The merchant program's entry on Windows: a GUI program whose arguments are read again from
// the system as UTF-16 and handed to the application as UTF-8.
#include "host/host_main.h"
#include "host/wide_to_utf8.h"

#include <windows.h>
#include <shellapi.h>

#include <string>
#include <vector>

namespace {

// The program's arguments without the program name, in order, as UTF-8. An argument that is
// not valid UTF-16 stays in its place as the empty text; a command line that cannot be split
// gives no arguments.
std::vector<std::string> CollectEntryArguments()
{
    std::vector<std::string> arguments;
    int count = 0;
    wchar_t** split = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!split)
        return arguments;
    for (int i = 1; i < count; ++i)
        arguments.push_back(WideToUtf8(reinterpret_cast<const char16_t*>(split[i])));
    LocalFree(split);
    return arguments;
}

} // namespace

int APIENTRY wWinMain(HINSTANCE, HINSTANCE, wchar_t*, int)
{
    // Qt on Windows reads its arguments from the system itself; it only needs a program name.
    static char programName[] = "merchant";
    static char* argv[] = {programName, nullptr};
    int argc = 1;
    return runHost(argc, argv, CollectEntryArguments());
}
