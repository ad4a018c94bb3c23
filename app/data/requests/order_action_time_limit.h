#pragma once

#include <chrono>

// How long an action on an order (accept, refuse, ready, collected), and a sale switch of a
// product or supplement, waits for the backend's answer; past it the action is looked up (an order)
// or counts as failed (a switch), so that the order desk and the catalogue never wait for ever.
extern std::chrono::milliseconds orderActionTimeLimit;
