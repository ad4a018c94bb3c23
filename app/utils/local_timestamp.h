#pragma once

#include <QString>
#include <QtGlobal>

// Local date and time in ISO-8601 form without a zone designator, as queued sales carry it:
// "2024-03-01T14:05:09.123", with six fraction digits ("…09.123456") when the microseconds are
// not zero.
QString localIsoTimestamp(qint64 microsecondsSinceEpoch);
QString localIsoTimestampNow();
