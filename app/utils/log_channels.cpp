/*
 * Sends a line to Qt's logging, at info level or under the trace category, or straight to standard
 * output as UTF-8.
 */
#include "app/utils/log_channels.h"

#include "app/utils/app_log.h"

#include <QDebug>

#include <cstdio>

void developerLog(const QString& line)
{
    qInfo().noquote() << line;
}

void developerTrace(const QString& line)
{
    qCDebug(traceLog).noquote() << line;
}

void consoleLog(const QString& line)
{
    const QByteArray bytes = line.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    std::fflush(stdout);
}
