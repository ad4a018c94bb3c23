#pragma once

#include <atomic>
#include <cstddef>
#include <exception>
#include <functional>
#include <iterator>
#include <optional>
#include <vector>

// Runs work(0) ... work(parts - 1) at once on the work pool's free threads and on the calling
// thread, and returns once every part has run. The calling thread takes parts too, so a busy
// pool only makes the whole slower, never stuck, even when called from one of the pool's own
// threads. `work` must not throw; parts must not depend on one another.
void runInParts(size_t parts, const std::function<void(size_t)>& work);

// How many parts a job of `bytes` bytes is worth cutting into: one per megabyte or so, at most
// one per processor core.
size_t partsForBytes(size_t bytes);

// How many parts `count` items are worth cutting into: one per `perPart` items, at most one per
// processor core, at least one.
size_t partsForCount(size_t count, size_t perPart);

// How many parts `count` items (or bytes) are worth cutting into for runInParts when the whole
// is waited for: one per `perPart`, up to four per processor core, at least one. The threads take
// the next part as they come free, so a thread the system holds back (a busy machine) delays
// the whole by a small part only, not by a core's share.
size_t partsToShare(size_t count, size_t perPart);

// The items of `count` that part `part` of `parts` takes: first ... end - 1.
struct PartRange {
    size_t first = 0;
    size_t end = 0;
};
inline PartRange partRange(size_t count, size_t parts, size_t part)
{
    return {count * part / parts, count * (part + 1) / parts};
}

// Records 0 ... count - 1 read at once in parts of about `perPart` (runInParts), in their order:
// read(i) gives record i, or none to leave it out. An exception of `read` makes the whole give
// none (the other parts stop early), so that the caller can read again in one pass for its error.
template <typename Record>
std::optional<std::vector<Record>> readInParts(size_t count, size_t perPart,
                                               const std::function<std::optional<Record>(size_t)>& read)
{
    const size_t parts = partsForCount(count, perPart);
    std::vector<std::vector<Record>> runs(parts);
    std::atomic<bool> failed{false};
    runInParts(parts, [&](size_t part) {
        const PartRange range = partRange(count, parts, part);
        try {
            // Records are large: a run that grows moves them again each time.
            runs[part].reserve(range.end - range.first);
            for (size_t i = range.first; i < range.end && !failed; ++i) {
                if (std::optional<Record> record = read(i))
                    runs[part].push_back(std::move(*record));
            }
        } catch (...) {
            failed = true;
        }
    });
    if (failed)
        return std::nullopt;
    if (parts == 1)
        return std::move(runs.front());
    std::vector<Record> all;
    all.reserve(count);
    for (std::vector<Record>& run : runs)
        std::move(run.begin(), run.end(), std::back_inserter(all));
    return all;
}
