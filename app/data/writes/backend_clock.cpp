/*
 * Turns each reply's date into an offset between the two clocks, then adds that offset to the
 * till's present time; one static observation, shared by all callers, holds the latest pair.
 */
#include "app/data/writes/backend_clock.h"

#include "app/utils/now_source.h"

#include <QLocale>

namespace {

struct Observation {
    qint64 offsetMs = 0;  // backend minus till, lower bound
    QDateTime received;   // till's clock, UTC
};

std::optional<Observation>& last()
{
    static std::optional<Observation> observation;
    return observation;
}

} // namespace

namespace BackendClock {

std::optional<QDateTime> parseHttpDate(const QByteArray& text)
{
    const QString value = QString::fromLatin1(text).trimmed();
    if (value.isEmpty())
        return std::nullopt;
    // The one form HTTP servers send (IMF-fixdate), always in GMT.
    QDateTime date = QLocale::c().toDateTime(value, QStringLiteral("ddd, dd MMM yyyy HH:mm:ss 'GMT'"));
    if (!date.isValid())
        return std::nullopt;
    // The quoted GMT is matched as plain text, so the parsed date counts as local time.
    // Relabelling it keeps 08:49 as 08:49, where a conversion would shift the hours.
    date.setTimeSpec(Qt::UTC);
    return date;
}

void observe(const QDateTime& backendDate, const QDateTime& received)
{
    if (!backendDate.isValid() || !received.isValid())
        return;
    last() = Observation{received.toUTC().msecsTo(backendDate.toUTC()), received.toUTC()};
}

std::optional<QDateTime> earliestNow()
{
    const std::optional<Observation>& seen = last();
    if (!seen)
        return std::nullopt;
    const QDateTime now = currentLocalDateTime().toUTC();
    const qint64 age = seen->received.msecsTo(now);
    // A negative age means the till's clock was set back since, so the offset no longer fits it.
    if (age < 0 || age > std::chrono::duration_cast<std::chrono::milliseconds>(kFresh).count())
        return std::nullopt;
    return now.addMSecs(seen->offsetMs);
}

void forget()
{
    last().reset();
}

} // namespace BackendClock
