#pragma once

#include <QString>

// The messages that the sign-in, enrolment and sign-up screens share, in the active language.
namespace AuthMessages {

QString serverUnreachable();
QString genericError();
QString requiredField();
QString invalidData();

} // namespace AuthMessages
