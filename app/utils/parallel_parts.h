#pragma once

#include <cstddef>
#include <functional>

// Runs work(0) ... work(parts - 1) at once on the shared pool's free threads and on the calling
// thread, and returns once every part has run. The calling thread takes parts too, so a busy
// pool only makes the whole slower, never stuck, even when called from one of the pool's own
// threads. `work` must not throw; parts must not depend on one another.
void runInParts(size_t parts, const std::function<void(size_t)>& work);

// How many parts a job of `bytes` bytes is worth cutting into: one per megabyte or so, at most
// one per processor core.
size_t partsForBytes(size_t bytes);
