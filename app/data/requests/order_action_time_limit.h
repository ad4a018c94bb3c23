#pragma once

#include <chrono>

// How long an action on an order (accept, refuse, ready, collected) waits for the backend's
// answer; past it the action counts as failed, so that the order desk never waits for ever.
extern std::chrono::milliseconds orderActionTimeLimit;
