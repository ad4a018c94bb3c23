#pragma once

#include <QString>

// The two log channels of the backend client and the sign-in screens.
//
// Developer log: diagnostic lines carrying only a message text (Qt's default category at info
// level; the time stamp comes from the message pattern installed at start-up).
// Console: plain lines on standard output, flushed at once.
//
// Neither channel may ever carry a password, a bearer token, the cloud-messaging token, a
// one-time code or the demo credential: callers write what a line says, never a secret.
void developerLog(const QString& line);
void consoleLog(const QString& line);
// A developer-log line that carries what was sent or received (a request's body, a reply's
// text): written only while the trace is switched on (traceLog in app_log.h), never by default.
void developerTrace(const QString& line);
