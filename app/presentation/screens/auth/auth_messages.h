#pragma once

#include <QString>

// The messages that the sign-in, enrolment and sign-up screens share, in the active language.
namespace AuthMessages {

QString serverUnreachable();
QString genericError();
QString requiredField();
QString invalidData();
// What to show of a refusal record's message: the server-unreachable message when no reply came
// (a time-out, no connection), the generic error for a reply of an unexpected status, the
// backend's own message otherwise, and `fallback` when there is none.
QString ofRecordMessage(const QString& message, const QString& fallback);

} // namespace AuthMessages
