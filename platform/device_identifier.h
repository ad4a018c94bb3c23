#pragma once

#include <QString>

namespace platform {

// The identifier the application sends as the device's serial number: one stable text per
// machine, the same at every start.
class DeviceIdentifier {
public:
    virtual ~DeviceIdentifier() = default;
    // Throws std::runtime_error when the machine has no identifier of its own.
    virtual QString uniqueId() = 0;

    // Derived from the OS machine identifier; lives as long as the process.
    static DeviceIdentifier& system();
};

} // namespace platform
