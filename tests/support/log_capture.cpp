/*
 * Records the process's Qt log messages while a LogCapture lives and passes them on to the handler
 * that was there before. The handler is a plain function, so lines, warnings and counters are
 * shared by all captures. Captures may nest but must end in reverse order, as each puts back the
 * handler it found.
 */
#include "support/log_capture.h"

#include <QLoggingCategory>
#include <QMutex>

namespace {
// Guards the two lists, since messages can arrive from any thread.
QMutex g_mutex;
QStringList g_lines;
QStringList g_warnings;
QtMessageHandler g_previous = nullptr;

// Captures alive that switch the traces on, and that want the log as shipped (these win).
int g_tracing = 0;
int g_asShipped = 0;

// Sets the rules afresh from both counters: with one tracing and one as-shipped capture alive, the
// rules are empty.
void applyTraceRule()
{
    QLoggingCategory::setFilterRules(g_tracing > 0 && g_asShipped == 0 ? QStringLiteral("APP.trace.debug=true") : QString());
}

void capture(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    {
        QMutexLocker lock(&g_mutex);
        const bool plain = !context.category || qstrcmp(context.category, "default") == 0
                           || qstrcmp(context.category, "APP.trace") == 0;
        const QString category = plain ? QString() : QString::fromLatin1(context.category) + QStringLiteral(": ");
        g_lines << category + message;
        if (type == QtWarningMsg || type == QtCriticalMsg || type == QtFatalMsg)
            g_warnings << category + message;
    }
    // Called after the lock is released, so no other handler runs while it is held.
    if (g_previous)
        g_previous(type, context, message);
}
} // namespace

LogCapture::LogCapture(Traces traces)
    : m_tracing(traces == Traces::on)
{
    // The lists are shared, so starting an inner capture also empties what the outer one has
    // gathered.
    clear();
    // Inside another capture this returns `capture` itself; kept as g_previous, it would call
    // itself without end.
    m_previous = qInstallMessageHandler(capture);
    // A capture inside another one passes the lines on to the handler before the outer one.
    if (m_previous != capture)
        g_previous = m_previous;
    ++(m_tracing ? g_tracing : g_asShipped);
    applyTraceRule();
}

LogCapture::~LogCapture()
{
    --(m_tracing ? g_tracing : g_asShipped);
    applyTraceRule();
    qInstallMessageHandler(m_previous);
}

QStringList LogCapture::lines() const
{
    QMutexLocker lock(&g_mutex);
    return g_lines;
}

QStringList LogCapture::warnings() const
{
    QMutexLocker lock(&g_mutex);
    return g_warnings;
}

void LogCapture::clear()
{
    QMutexLocker lock(&g_mutex);
    g_lines.clear();
    g_warnings.clear();
}
