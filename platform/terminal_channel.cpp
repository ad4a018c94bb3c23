// No native terminal software runs on a PC: the channel is there, but nothing answers it.
#include "platform/terminal_channel.h"

namespace platform {
namespace {

const QString kChannelName = QStringLiteral("merchant/terminal");

class UnansweredTerminalChannel final : public TerminalChannel {
public:
    QCoro::Task<Value> invokeMethod(QString method, Value) override
    {
        // The co_return below makes this a coroutine, so the exception is stored in the task and
        // reaches the caller on co_await, not from the call itself.
        throw TerminalChannelError(
            QStringLiteral("No implementation found for method %1 on channel %2").arg(method, kChannelName).toStdString());
        co_return Value();
    }
};

} // namespace

std::shared_ptr<TerminalChannel> createTerminalChannel()
{
    return std::make_shared<UnansweredTerminalChannel>();
}

namespace {

// Returned by reference so that the getter and the setter work on the same pointer.
std::shared_ptr<TerminalChannel>& sharedChannel()
{
    static std::shared_ptr<TerminalChannel> channel;
    return channel;
}

} // namespace

std::shared_ptr<TerminalChannel> terminalChannel()
{
    if (!sharedChannel())
        sharedChannel() = createTerminalChannel();
    return sharedChannel();
}

// Passing null makes the next terminalChannel() create a fresh one. Earlier holders keep the old
// channel and its handler.
void setTerminalChannel(std::shared_ptr<TerminalChannel> channel)
{
    sharedChannel() = std::move(channel);
}

} // namespace platform
