#pragma once

#include <optional>

// What a read gave, or why it gave nothing: no reply came (a time-out, no connection: the backend
// could not be reached), or the backend answered without it (an error status, a reply that cannot
// be read).
enum class ReadFailure { none, noReply, refused };

template <typename T>
struct ReadResult {
    std::optional<T> value;
    ReadFailure failure = ReadFailure::none;
};
