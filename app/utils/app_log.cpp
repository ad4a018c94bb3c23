/*
 * Defines the two log categories and a console line writer that flushes after each line.
 */
#include "app/utils/app_log.h"

#include <QString>

#include <cstdio>

Q_LOGGING_CATEGORY(appLog, "APP")
Q_LOGGING_CATEGORY(traceLog, "APP.trace", QtInfoMsg)

void printLine(const QString& line)
{
    std::fputs(line.toUtf8().append('\n').constData(), stdout);
    std::fflush(stdout);
}
