// The merchant program's entry on systems whose arguments already arrive as UTF-8 bytes.
#include "host/host_main.h"

int main(int argc, char** argv)
{
    std::vector<std::string> entryArguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    return runHost(argc, argv, std::move(entryArguments));
}
