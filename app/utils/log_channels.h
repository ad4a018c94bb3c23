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
