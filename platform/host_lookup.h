#pragma once

#include <QString>

#include <qcoro/qcorotask.h>

#include <chrono>

namespace platform {

// Host-name look-up with a time limit, without blocking the thread.
class HostLookup {
public:
    virtual ~HostLookup() = default;
    // True when the name gives at least one address within `limit`. Failures give false.
    virtual QCoro::Task<bool> resolves(QString host, std::chrono::milliseconds limit) = 0;

    // The OS resolver; lives as long as the process.
    static HostLookup& system();
};

} // namespace platform
