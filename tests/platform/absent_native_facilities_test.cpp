// On a PC the handheld terminal's native side, the wake channel's native side and the direct
// Bluetooth printer connection do not exist: the channels fail every call at once and the
// connector answers false. Without an audio output the sound facilities stay silent.
#include "platform/alert_sound.h"
#include "platform/audio_player.h"
#include "platform/bluetooth_printer_connector.h"
#include "platform/media_library.h"
#include "platform/terminal_channel.h"
#include "platform/wake_channel.h"
#include "support/log_capture.h"
#include "support/task_failure.h"

#include <gtest/gtest.h>

TEST(AbsentNativeFacilitiesTest, TheTerminalChannelIsNotAnswered)
{
    const auto channel = platform::createTerminalChannel();
    for (const char* method : {"isPrinterAvailable", "printLandiReceipt", "startLandiScanner"}) {
        // failureOf gives the failure's text, or no value when the call succeeded, so a channel
        // that answered would stop the test at the next line.
        const auto failure = failureOf(channel->invokeMethod(QString::fromLatin1(method)));
        ASSERT_TRUE(failure.has_value()) << method;
        // The text has to name the method called, so that a logged failure tells which of the
        // calls went unanswered.
        EXPECT_NE(failure->find(method), std::string::npos) << *failure;
    }
}

TEST(AbsentNativeFacilitiesTest, TheBluetoothPrinterConnectorConnectsToNothing)
{
    const auto connector = platform::createBluetoothPrinterConnector();
    // The refusal has to be an answer, not an exception: waitFor rethrows what a task throws,
    // which would fail the test. The same holds for send and disconnect, which are called here
    // without any connection having been made.
    EXPECT_FALSE(QCoro::waitFor(connector->connect({QStringLiteral("TM-P20"), QStringLiteral("66:22:B1:0C:4F:01")}, false)));
    EXPECT_FALSE(QCoro::waitFor(connector->send("ticket")));
    EXPECT_FALSE(QCoro::waitFor(connector->disconnect()));
}

TEST(AbsentNativeFacilitiesTest, TheWakeChannelIsNotAnswered)
{
    const auto channel = platform::createWakeChannel();
    for (const char* method : {"awakeapp", "startService", "stopService"}) {
        const auto failure = failureOf(channel->invokeMethod(QString::fromLatin1(method)));
        ASSERT_TRUE(failure.has_value()) << method;
        EXPECT_NE(failure->find(method), std::string::npos) << *failure;
    }
}

TEST(AbsentNativeFacilitiesTest, WithoutAnAudioOutputTheSoundsLogOnceAndStaySilent)
{
    // The facilities pointer may be null, so it is tested before use. A null pointer does not skip
    // the test, since then there is no audio output either.
    if (platform::mediaFacilities() && platform::mediaFacilities()->hasAudioOutput())
        GTEST_SKIP() << "this machine has an audio output";
    // Capturing starts before the two objects are created, so a line logged during their creation
    // counts as well.
    LogCapture logs;
    const auto alert = platform::createAlertSound();
    const auto player = platform::createAudioPlayer();
    // Three rounds make six calls on each object, yet each may log its line only once: the reason
    // must not be repeated with every sound.
    for (int i = 0; i < 3; ++i) {
        alert->systemAlert();
        alert->tone(1200, std::chrono::milliseconds(400));
        player->play(QStringLiteral(":/assets/sounds/request_sound.wav"));
        player->stop();
    }
    EXPECT_EQ(logs.lines().filter(QStringLiteral("the alert sound stays silent")).size(), 1);
    EXPECT_EQ(logs.lines().filter(QStringLiteral("the audio player stays silent")).size(), 1);
}
