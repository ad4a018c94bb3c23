#pragma once

#include <chrono>

// How long a ticket check-in waits for the backend's answer; past it the check-in counts as
// failed, so that the entrance never waits for ever for a second try.
extern std::chrono::milliseconds ticketCheckInTimeLimit;
