#pragma once

#include <string>
#include <vector>

// The host program, the same on every system once the system's own entry has collected the
// arguments: prepares the process, creates the application and the window, starts the
// application library and runs until the window is closed. Gives 0 after the window closed,
// 1 when the window or the application could not be created (with a message on stderr).
int runHost(int& argc, char** argv, std::vector<std::string> entryArguments);
