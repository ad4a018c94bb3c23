#pragma once

#include <QString>

#include <memory>

namespace platform {

// A lock that one running copy of the program holds per user and per settings folder. The OS
// lets go of it when the process ends, however it ends, so a crash never blocks the next start.
class InstanceLock {
public:
    virtual ~InstanceLock() = default;
};

// Takes the lock named `name` for the settings folder `folder` (Linux: a file in that folder
// locked with flock; Windows: a mutex of the user's session named after the folder). Null when
// another process holds it. When the lock cannot be made at all (an unwritable folder), a lock
// that holds nothing is given, with a warning: the program starts rather than refuse to.
std::unique_ptr<InstanceLock> acquireInstanceLock(const QString& folder, const QString& name);

} // namespace platform
