#pragma once

#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>
#include <stdexcept>

namespace platform {

// A call that no native side answered.
class WakeChannelError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The channel through which the application asks the device's native side to bring it to the
// front ("awakeapp") and to run or end its background service ("startService", "stopService").
// The calls carry no argument and their answers are not read.
class WakeChannel {
public:
    virtual ~WakeChannel() = default;
    // Completes once the native side has answered; throws WakeChannelError otherwise.
    virtual QCoro::Task<> invokeMethod(QString method) = 0;
};

// The channel of this device. No PC build has a native side for it: on Windows and Linux every
// call fails at once with WakeChannelError, as a channel nobody answers does.
std::shared_ptr<WakeChannel> createWakeChannel();

} // namespace platform
