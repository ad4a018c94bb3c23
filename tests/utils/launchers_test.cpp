/*
 * Checks which addresses reach the system launcher and which fail before it. A recording launcher
 * takes the place of the real one, so nothing opens: its list shows what got through, and its flag
 * plays a system that declines. A refused address and a declined one end the task with the same
 * "Could not launch" error.
 */
#include "app/utils/launchers.h"

#include "support/log_capture.h"
#include "support/task_failure.h"

#include <qcoro/qcorotask.h>

#include <gtest/gtest.h>

namespace {

class RecordingLauncher : public platform::UrlLauncher {
public:
    bool accepts = true;
    QList<QUrl> opened;
    bool open(const QUrl& url) override
    {
        // Recorded before the answer is given, so a declined address is in the list too.
        opened << url;
        return accepts;
    }
};

} // namespace

TEST(Launchers, WebAddressesOpenAndOtherSchemesAreRefusedAndLogged)
{
    RecordingLauncher launcher;
    QCoro::waitFor(openUrl(QStringLiteral("https://example.org/pay?x=1"), launcher));
    QCoro::waitFor(openUrl(QStringLiteral("HTTP://example.org"), launcher));
    ASSERT_EQ(launcher.opened.size(), 2);
    EXPECT_EQ(launcher.opened[0].toString(), QStringLiteral("https://example.org/pay?x=1"));

    for (const char* refused : {"file:///etc/passwd", "javascript:alert(1)", "tel:0102030405", "C:\\Windows\\calc.exe",
                                "https://", "not a url"}) {
        // A new capture for each address, so that the log line of one cannot satisfy the check of
        // the next.
        LogCapture log;
        EXPECT_EQ(failureOf(openUrl(QLatin1String(refused), launcher)), std::string("Could not launch ") + refused);
        EXPECT_TRUE(log.contains(QStringLiteral("openUrl refused"))) << refused;
    }
    EXPECT_EQ(launcher.opened.size(), 2);

    launcher.accepts = false;
    EXPECT_EQ(failureOf(openUrl(QStringLiteral("https://example.org"), launcher)),
              "Could not launch https://example.org");
}

TEST(Launchers, PhoneCallsGoThroughTheirTelAddress)
{
    RecordingLauncher launcher;
    QCoro::waitFor(makingPhoneCall(QStringLiteral("+225 07 08 09 10 11"), launcher));
    QCoro::waitFor(makingPhoneCall(QStringLiteral("*144#"), launcher));
    ASSERT_EQ(launcher.opened.size(), 2);
    EXPECT_EQ(launcher.opened[0].scheme(), QStringLiteral("tel"));
    EXPECT_EQ(launcher.opened[0].path(), QStringLiteral("+225 07 08 09 10 11"));
    EXPECT_EQ(launcher.opened[1].path(), QStringLiteral("*144#"));
    // In a URL '#' normally starts the fragment; here it belongs to the number and must stay in
    // the path.
    EXPECT_TRUE(launcher.opened[1].fragment().isEmpty());

    EXPECT_EQ(failureOf(makingPhoneCall(QStringLiteral("0102?body=x"), launcher)), "Could not launch tel:0102?body=x");
    EXPECT_EQ(failureOf(makingPhoneCall(QString(), launcher)), "Could not launch tel:");
    EXPECT_EQ(launcher.opened.size(), 2);

    launcher.accepts = false;
    EXPECT_EQ(failureOf(makingPhoneCall(QStringLiteral("0102030405"), launcher)), "Could not launch tel:0102030405");
}
