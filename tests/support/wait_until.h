#pragma once

#include <functional>

// Runs the event loop until condition holds; false when it still does not after timeoutMs.
// For conditions that come true through events (results delivered on the next loop turn, a
// child process, a window appearing); the time-out only bounds a failing test.
bool waitUntil(const std::function<bool()>& condition, int timeoutMs = 20000);
