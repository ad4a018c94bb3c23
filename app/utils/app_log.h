#pragma once

#include <QLoggingCategory>

// The developer log lines that the application writes "under the name APP".
Q_DECLARE_LOGGING_CATEGORY(appLog)

class QString;

// A plain console line on standard output (the device lines that are not developer-log lines).
void printLine(const QString& line);
