// On a PC the handheld terminal's native side and the direct Bluetooth printer connection do not
// exist: the channel fails every call at once and the connector answers false.
#include "platform/bluetooth_printer_connector.h"
#include "platform/terminal_channel.h"
#include "support/task_failure.h"

#include <gtest/gtest.h>

TEST(AbsentNativeFacilitiesTest, TheTerminalChannelIsNotAnswered)
{
    const auto channel = platform::createTerminalChannel();
    for (const char* method : {"isPrinterAvailable", "printLandiReceipt", "startLandiScanner"}) {
        const auto failure = failureOf(channel->invokeMethod(QString::fromLatin1(method)));
        ASSERT_TRUE(failure.has_value()) << method;
        EXPECT_NE(failure->find(method), std::string::npos) << *failure;
    }
}

TEST(AbsentNativeFacilitiesTest, TheBluetoothPrinterConnectorConnectsToNothing)
{
    const auto connector = platform::createBluetoothPrinterConnector();
    EXPECT_FALSE(QCoro::waitFor(connector->connect({QStringLiteral("TM-P20"), QStringLiteral("66:22:B1:0C:4F:01")}, false)));
    EXPECT_FALSE(QCoro::waitFor(connector->send("ticket")));
    EXPECT_FALSE(QCoro::waitFor(connector->disconnect()));
}
