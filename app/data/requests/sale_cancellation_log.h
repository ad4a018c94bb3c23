#pragma once

#include <QString>

// The file log of sale cancellations, "logs_order_app.txt" in the application's local data
// folder. Each message is appended as one UTF-8 line "[<local time>] [FILELOG] <message>",
// flushed before append() returns; the first line of a run in a file is the header
// "[<local time>] [FILELOG] API logging initialized". Nothing truncates or rotates the file.
// A line break inside a message is written as the two characters "\n" (or "\r"), so that every
// message stays one line and a reply text can never forge a line of its own. A write that fails
// is dropped silently and never changes the caller's result.
namespace SaleCancellationLog {

inline constexpr const char* fileName = "logs_order_app.txt";

void append(const QString& message);

// The log file in the folder in use.
QString filePath();

// Writes to another folder from now on (tests, portable installs); the next message written
// there is preceded by the header again. An empty folder goes back to the local data folder.
void useFolder(const QString& folder);

} // namespace SaleCancellationLog
