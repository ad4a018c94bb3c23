#pragma once

#include <QString>

namespace NumFormat {

// The whole number nearest to `value` (halves away from zero), digits grouped by three with a
// space: 1234567.6 -> "1 234 568", -1234 -> "-1 234". A value that is not finite gives "-".
QString fmtPrice(double value);

// Inserts a space after every digit followed by a multiple of three digits up to the end of its
// run of digits: "1234567" -> "1 234 567". Other characters are kept as they are.
QString groupThousands(const QString& text);

} // namespace NumFormat
