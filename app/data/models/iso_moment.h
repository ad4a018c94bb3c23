#pragma once

#include <QDate>
#include <QString>

#include <optional>

namespace rec {

// The instant ISO-8601 text names, as parseIsoDate reads it (a local time is of this computer's
// zone), in milliseconds since the epoch: parseIsoDate(text)->toMSecsSinceEpoch(). A list sorts
// and sifts thousands of dates: a local time's offset is looked up once per hour of the day on
// each thread, not once per date.
std::optional<qint64> isoMoment(const QString& text);

// The day ISO-8601 text names: the local day of a local time, the UTC day of a time with a zone
// designator or an offset. None for text that does not read, or a local time the clock skipped.
std::optional<QDate> isoDay(const QString& text);

} // namespace rec
