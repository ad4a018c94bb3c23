#pragma once

#include <QString>

#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

#include <memory>
#include <stdexcept>

namespace platform {

// A call that the handheld terminal's native side did not answer: there is no native side on
// this device, or it failed the call.
class TerminalChannelError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The named method channel to the native software of a handheld POS terminal (built-in printer
// and scanner). Arguments and replies are JSON values whose maps keep their key order.
class TerminalChannel {
public:
    using Value = nlohmann::ordered_json;

    virtual ~TerminalChannel() = default;
    // Calls a native method by name; gives its reply (null when it answers nothing) or throws
    // TerminalChannelError.
    virtual QCoro::Task<Value> invokeMethod(QString method, Value arguments = Value()) = 0;
};

// The channel of this device. Only the terminals' own builds have a native side; on a PC (Windows
// or Linux) every call fails with TerminalChannelError at once, as a channel nobody answers does.
std::shared_ptr<TerminalChannel> createTerminalChannel();

} // namespace platform
