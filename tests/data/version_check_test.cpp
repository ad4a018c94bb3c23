/*
 * Checks when checkVersion offers an update. A test sets installedVersion, passes in a refresh
 * that stores a server version in ServerSettings or throws, waits for the check and reads
 * updateAvailable. These values are shared by the whole program, so TearDown resets them for the
 * next test.
 */
#include "app/data/version_check.h"
#include "support/task_failure.h"

#include "app/data/server_settings.h"
#include "app/utils/globals.h"

#include <QCoreApplication>

#include <qcoro/qcorotask.h>

#include <gtest/gtest.h>

namespace {

// A settings refresh that sets the server's version as the settings request would.
SettingsRefresh serverReports(std::optional<QString> version)
{
    return [version]() -> QCoro::Task<> {
        ServerSettings::instance().store({.windowsVersion = version});
        co_return;
    };
}

class VersionCheckTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        installedVersion.clear();
        ServerSettings::instance().clear();
        updateAvailable = false;
    }
};

} // namespace

TEST_F(VersionCheckTest, AnUpdateIsOfferedOnlyForANewerServerVersion)
{
    const struct {
        std::optional<QString> server;
        const char* installed;
        bool update;
    } cases[] = {
        {QStringLiteral("1.0.6"), "1.0.5", true},
        {QStringLiteral("1.0.5"), "1.0.5", false},
        {QStringLiteral("1.1"), "1.0.9", true},
        {QStringLiteral("1.0.5.0"), "1.0.5", true},
        {QStringLiteral("1.0.5"), "1.0.5.1", false},
        {QStringLiteral("1.x.0"), "1.0.0", false},
        {QStringLiteral("1.0.10"), "1.0.9", true},
        {QStringLiteral("0.9.9"), "1.0.0", false},
        {QStringLiteral(""), "1.0.0", false},
        {std::nullopt, "1.0.0", false}, // the settings request failed
    };
    for (const auto& c : cases) {
        installedVersion = QLatin1String(c.installed);
        updateAvailable = !c.update; // the check sets the flag either way
        QCoro::waitFor(checkVersion(serverReports(c.server)));
        EXPECT_EQ(updateAvailable, c.update) << c.server.value_or("<none>").toStdString() << " vs " << c.installed;
    }
}

TEST_F(VersionCheckTest, AFailingRefreshOffersNoUpdateAndDoesNotFail)
{
    // If the check used this leftover, 9.9.9 against 1.0.0 would offer an update.
    ServerSettings::instance().store({.windowsVersion = QStringLiteral("9.9.9")}); // left from an earlier run
    installedVersion = QStringLiteral("1.0.0");
    updateAvailable = true;
    // The co_return after the throw is never reached, but it makes this lambda a coroutine, so the
    // exception is raised inside the task and not at the call that creates it.
    const SettingsRefresh failing = []() -> QCoro::Task<> {
        throw std::runtime_error("network down");
        co_return;
    };
    EXPECT_EQ(failureOf(checkVersion(failing)), std::nullopt);
    EXPECT_FALSE(updateAvailable);
}

// The program sets its version (see the host's tests); here only how it is read.
TEST_F(VersionCheckTest, AnEmptyInstalledVersionIsTheApplicationsVersionName)
{
    const struct {
        const char* application;
        const char* installed;
    } cases[] = {{"2.3.4", "2.3.4"}, {"2.3.4+18", "2.3.4"}};
    for (const auto& c : cases) {
        // Being empty is what makes the check take the application's version, cut at the plus
        // sign: 2.3.4+18 becomes 2.3.4, equal to the server's.
        installedVersion.clear();
        QCoreApplication::setApplicationVersion(QString::fromLatin1(c.application));
        QCoro::waitFor(checkVersion(serverReports(QStringLiteral("2.3.4"))));
        EXPECT_EQ(installedVersion, QString::fromLatin1(c.installed)) << c.application;
        EXPECT_FALSE(updateAvailable) << c.application;
    }
}
