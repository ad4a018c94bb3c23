#pragma once

#include <QString>

#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

#include <functional>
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

    // The native side's calls into the application ("onBarcodeScan" with the scanned code) go to
    // one handler: the one installed last. None is installed at first; nothing calls it on a PC.
    using CallHandler = std::function<void(const QString& method, const Value& arguments)>;
    void setMethodCallHandler(CallHandler handler) { m_handler = std::move(handler); }
    // The handler installed last (empty when none), so that a page taking the scans over can
    // give them back when it goes.
    const CallHandler& methodCallHandler() const { return m_handler; }
    // A call of the native side; the handler may install another one while it runs.
    void receiveCall(const QString& method, const Value& arguments)
    {
        if (CallHandler handler = m_handler)
            handler(method, arguments);
    }

private:
    CallHandler m_handler;
};

// The channel of this device. Only the terminals' own builds have a native side; on a PC (Windows
// or Linux) every call fails with TerminalChannelError at once, as a channel nobody answers does.
std::shared_ptr<TerminalChannel> createTerminalChannel();

// The channel the scanning steps share (so that the last handler installed is the one called),
// made at first use; setTerminalChannel replaces it (tests hand in one they answer themselves).
std::shared_ptr<TerminalChannel> terminalChannel();
void setTerminalChannel(std::shared_ptr<TerminalChannel> channel);

} // namespace platform
