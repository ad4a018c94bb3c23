/*
 * Formats an epoch time as local text: QDateTime takes the milliseconds, and the remaining
 * microseconds are appended as digits.
 */
#include "app/utils/local_timestamp.h"

#include <QDateTime>

#include <chrono>

QString localIsoTimestamp(qint64 microsecondsSinceEpoch)
{
    qint64 milliseconds = microsecondsSinceEpoch / 1000;
    qint64 extraMicroseconds = microsecondsSinceEpoch % 1000;
    // Division truncates towards zero, so -1 splits into 0 and -1; this makes it -1 ms and 999
    // extra, keeping the fraction positive.
    if (extraMicroseconds < 0) {
        milliseconds -= 1;
        extraMicroseconds += 1000;
    }
    const QDateTime local = QDateTime::fromMSecsSinceEpoch(milliseconds, Qt::LocalTime);
    QString text = local.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
    if (extraMicroseconds != 0)
        text += QStringLiteral("%1").arg(extraMicroseconds, 3, 10, QLatin1Char('0'));
    return text;
}

QString localIsoTimestampNow()
{
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    return localIsoTimestamp(std::chrono::duration_cast<std::chrono::microseconds>(now).count());
}
