#pragma once

// The backend's own time, as its replies tell it ("Date" header): a write that the backend dates
// on arrival is looked up by the backend's time read just before it was sent, never by the
// till's clock, which may be ahead of or behind the backend's.
//
// Every reply with a readable "Date" header is observed (HttpTransport does it). A "Date" has a
// resolution of one second and leaves the backend before the reply travels, so the offset kept is
// a lower bound: the backend's clock read at a till moment t is at least t + offset.
//
// UI thread only.

#include <QDateTime>

#include <chrono>
#include <optional>

namespace BackendClock {

// How old an observation may be and still be taken as read "just before" a write.
inline constexpr std::chrono::seconds kFresh{10};

// A reply's "Date" header came in at `received` (the till's clock, now).
void observe(const QDateTime& backendDate, const QDateTime& received);
// The "Date" header's text as a UTC moment ("Sun, 06 Nov 1994 08:49:37 GMT"); none when it does
// not read.
std::optional<QDateTime> parseHttpDate(const QByteArray& text);

// The earliest the backend's clock can read now (UTC), when a reply observed within kFresh tells
// it; none otherwise.
std::optional<QDateTime> earliestNow();

// Tests: forget every observation.
void forget();

} // namespace BackendClock
