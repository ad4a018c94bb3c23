// Shared entry of every test executable: a QApplication (offscreen by default) so that
// widgets, timers, coroutines and network replies all have their event loop. Each test run has
// folders of its own (the application name is the CTest entry's name, MERCHANT_TEST_NAME, else
// the program's name), so runs side by side never empty or overwrite each other's files; and
// every run starts from empty folders, so that nothing a run left behind (an offline queue, its
// send log, caches, preferences) reaches the next one.
#include "app/config/app_localizations.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <execinfo.h>
#include <unistd.h>

namespace {

// A test program that crashes prints the test under way and its stack before it ends, so that a
// crash seen once on a busy machine leaves something to go on.
void reportCrash(int signalNumber)
{
    const char* test = "(between tests)";
    if (const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info())
        test = info->name();
    const char heading[] = "\n*** crashed in test: ";
    (void)!write(STDERR_FILENO, heading, sizeof heading - 1);
    (void)!write(STDERR_FILENO, test, strlen(test));
    (void)!write(STDERR_FILENO, "\n", 1);
    void* frames[64];
    backtrace_symbols_fd(frames, backtrace(frames, 64), STDERR_FILENO);
    std::signal(signalNumber, SIG_DFL);
    std::raise(signalNumber);
}

// The application's texts start in English at every test, as on a machine whose language the
// application does not speak, whatever the language of the machine running the tests and
// whatever language an earlier test of the program left (a program run whole must pass as its
// files run one by one); the tests of the screens start each test in French (BackendTest).
class StartInEnglish : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override { AppLocalizations::setActiveLanguage(QStringLiteral("en")); }
};

} // namespace

int main(int argc, char** argv)
{
    for (const int crash : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT})
        std::signal(crash, reportCrash);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QStandardPaths::setTestModeEnabled(true);
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("merchant-tests"));
    const QString entryName = qEnvironmentVariable("MERCHANT_TEST_NAME");
    const QString entry = entryName.isEmpty() ? QFileInfo(QString::fromLocal8Bit(argv[0])).fileName() : entryName;
    // The folders of this process only: another run of the same test at the same time (another
    // checkout's, a child's) neither shares nor deletes them.
    QApplication::setApplicationName(entry + QLatin1Char('-') + QString::number(QCoreApplication::applicationPid()));
    const auto removeOwnFolders = [] {
        for (const auto location : {QStandardPaths::AppLocalDataLocation, QStandardPaths::AppDataLocation,
                                    QStandardPaths::AppConfigLocation, QStandardPaths::CacheLocation}) {
            const QString folder = QStandardPaths::writableLocation(location);
            if (folder.contains(QStringLiteral("/.qttest/")) && folder.endsWith(QApplication::applicationName()))
                QDir(folder).removeRecursively();
        }
    };
    removeOwnFolders(); // left by an earlier process that had the same number
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new StartInEnglish);
    const int result = RUN_ALL_TESTS();
    removeOwnFolders();
    return result;
}
