#pragma once

#include <qcoro/qcorotask.h>

#include <optional>
#include <utility>

// What a read gave, or why it gave nothing: no reply came (a time-out, no connection: the backend
// could not be reached), or the backend answered without it (an error status, a reply that cannot
// be read).
enum class ReadFailure { none, noReply, refused };

template <typename T>
struct ReadResult {
    std::optional<T> value;
    ReadFailure failure = ReadFailure::none;
};

// What a read gave, whatever the reason when it gave nothing: for callers that only need the value.
template <typename T>
QCoro::Task<std::optional<T>> valueOf(QCoro::Task<ReadResult<T>> read)
{
    ReadResult<T> result = co_await std::move(read);
    std::optional<T> value = std::move(result.value);
    co_return value;
}
