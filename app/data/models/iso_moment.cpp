#include "app/data/models/iso_moment.h"

#include "app/data/models/record.h"

#include <QDateTime>

#include <chrono>
#include <unordered_map>

namespace rec {

namespace {

constexpr qint64 kMsPerDay = 24 * 3600 * 1000;
constexpr qint64 kEpochJulianDay = 2440588; // 1970-01-01
// The hours a thread keeps the offset of (a few weeks of hours, for lists over a long period), and
// for how long: a change of the computer's zone shows in the lists read after that.
constexpr size_t kHoursKept = 4096;
constexpr std::chrono::seconds kOffsetsKeptFor{30};

// The clock time as if it were UTC, in milliseconds since the epoch.
qint64 wallClockMs(const QDate& date, const QTime& time)
{
    return (date.toJulianDay() - kEpochJulianDay) * kMsPerDay + time.msecsSinceStartOfDay();
}

// The offset of this computer's zone through the whole local hour `hour` of `date`, when it keeps
// one offset that hour; none when the offset changes within it or the clock skips part of it
// (whose times then read as the system places them, one by one).
std::optional<int> steadyOffsetOfHour(const QDate& date, int hour)
{
    struct HourOffsets {
        std::unordered_map<qint64, std::optional<int>> offsets;
        std::chrono::steady_clock::time_point since;
    };
    thread_local HourOffsets known;
    const auto now = std::chrono::steady_clock::now();
    if (now - known.since > kOffsetsKeptFor || known.offsets.size() >= kHoursKept) {
        known.offsets.clear();
        known.since = now;
    }
    const qint64 key = date.toJulianDay() * 24 + hour;
    if (const auto found = known.offsets.find(key); found != known.offsets.end())
        return found->second;
    const QTime first(hour, 0);
    const QTime last(hour, 59, 59, 999);
    const QDateTime start(date, first);
    const QDateTime end(date, last);
    std::optional<int> offset;
    if (start.isValid() && end.isValid() && start.time() == first && end.time() == last
        && start.offsetFromUtc() == end.offsetFromUtc())
        offset = start.offsetFromUtc();
    known.offsets.emplace(key, offset);
    return offset;
}

qint64 floorDiv(qint64 value, qint64 by)
{
    const qint64 quotient = value / by;
    return quotient * by > value ? quotient - 1 : quotient;
}

} // namespace

std::optional<qint64> isoMoment(const QString& text)
{
    const std::optional<IsoParts> parts = parseIsoParts(text);
    if (!parts)
        return std::nullopt;
    const qint64 wall = wallClockMs(parts->date, parts->time);
    if (parts->offsetSeconds)
        return wall - qint64(*parts->offsetSeconds) * 1000;
    if (const std::optional<int> offset = steadyOffsetOfHour(parts->date, parts->time.hour()))
        return wall - qint64(*offset) * 1000;
    return QDateTime(parts->date, parts->time).toMSecsSinceEpoch();
}

std::optional<QDate> isoDay(const QString& text)
{
    const std::optional<IsoParts> parts = parseIsoParts(text);
    if (!parts)
        return std::nullopt;
    if (parts->offsetSeconds) {
        const qint64 utc = wallClockMs(parts->date, parts->time) - qint64(*parts->offsetSeconds) * 1000;
        return QDate::fromJulianDay(kEpochJulianDay + floorDiv(utc, kMsPerDay));
    }
    if (steadyOffsetOfHour(parts->date, parts->time.hour()))
        return parts->date;
    const QDateTime local(parts->date, parts->time);
    if (!local.isValid())
        return std::nullopt;
    return local.date();
}

} // namespace rec
