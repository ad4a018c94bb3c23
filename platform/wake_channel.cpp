// No native side answers the wake channel on a PC.
#include "platform/wake_channel.h"

namespace platform {
namespace {

const QString kChannelName = QStringLiteral("merchant/wake");

class UnansweredWakeChannel final : public WakeChannel {
public:
    QCoro::Task<> invokeMethod(QString method) override
    {
        throw WakeChannelError(
            QStringLiteral("No implementation found for method %1 on channel %2").arg(method, kChannelName).toStdString());
        co_return;
    }
};

} // namespace

std::shared_ptr<WakeChannel> createWakeChannel()
{
    return std::make_shared<UnansweredWakeChannel>();
}

} // namespace platform
