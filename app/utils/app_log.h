#pragma once

#include <QLoggingCategory>

// The developer log lines that the application writes "under the name APP".
Q_DECLARE_LOGGING_CATEGORY(appLog)
// What was sent to the backend or read from it (request bodies, replies: customers' names and
// phone numbers, sales, sessions): debug lines that are written only when switched on,
// QT_LOGGING_RULES="APP.trace.debug=true". See developerTrace().
Q_DECLARE_LOGGING_CATEGORY(traceLog)

class QString;

// A plain console line on standard output (the device lines that are not developer-log lines).
void printLine(const QString& line);
