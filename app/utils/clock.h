#pragma once

#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <memory>

// A periodic timer started by Clock::every(); it stops when the handle is destroyed.
class PeriodicTimer {
public:
    virtual ~PeriodicTimer() = default;
};

// The passage of time as the application sees it: waits and periodic ticks. The application
// uses the system clock; tests hand in a clock they drive by hand, so that a time limit of
// several seconds is reached without waiting for it.
class Clock {
public:
    virtual ~Clock() = default;

    // Completes once delay has passed.
    virtual QCoro::Task<> sleep(std::chrono::milliseconds delay) = 0;
    // Calls tick every period (first one period from now) until the handle is destroyed.
    virtual std::unique_ptr<PeriodicTimer> every(std::chrono::milliseconds period, std::function<void()> tick) = 0;

    // Real time, on the UI thread's event loop. Its waits end on time (a precise timer: a
    // coarse one may end a 15 s wait most of a second early or late).
    static Clock& system();
};

// Completes once delay has passed, never earlier (a precise timer).
QCoro::Task<> preciseSleep(std::chrono::milliseconds delay);
