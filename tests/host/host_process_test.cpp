// The merchant program as a person starts it: a separate process, from any working folder,
// loading its application library from "data" beside itself.
#include "host/merchant_version.h"
#include "host/program_identity.h"
#include "app/data/server_settings.h"
#include "app/utils/globals.h"
#include "app/data/version_check.h"
#include "support/wait_until.h"
#include "support/x11_session.h"
#include "support/xvfb_server.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <qcoro/qcorotask.h>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

namespace {

const QString kProgram = QStringLiteral(MERCHANT_PROGRAM);
const QString kProbeLibrary = QStringLiteral(MERCHANT_PROBE_LIBRARY);
const QString kTitle = QStringLiteral("Brivo Dezidu");
const QString kMainThreadWarning = QStringLiteral("QApplication was not created in the main() thread");

// A copy of the program in a folder of its own, with library (if any) as its data/app.so.
class Installation {
public:
    explicit Installation(const std::optional<QString>& library)
    {
        const QString program = m_dir.filePath(QStringLiteral("merchant"));
        QFile::copy(kProgram, program);
        QFile::setPermissions(program, QFile::permissions(kProgram));
        QDir(m_dir.path()).mkdir(QStringLiteral("data"));
        if (library)
            QFile::copy(*library, m_dir.filePath(QStringLiteral("data/app.so")));
    }
    QString program() const { return m_dir.filePath(QStringLiteral("merchant")); }

private:
    QTemporaryDir m_dir;
};

// A started program with a working folder, a preference folder and data and cache folders of
// its own.
struct ProgramRun {
    QTemporaryDir workingFolder;
    QTemporaryDir configFolder;
    QTemporaryDir dataFolder;
    QString probeOutput = workingFolder.filePath(QStringLiteral("arguments.txt"));
    QProcess process;

    void start(const QString& program, const QStringList& arguments, const QMap<QString, QString>& variables)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), configFolder.path());
        environment.insert(QStringLiteral("XDG_DATA_HOME"), dataFolder.filePath(QStringLiteral("data")));
        environment.insert(QStringLiteral("XDG_CACHE_HOME"), dataFolder.filePath(QStringLiteral("cache")));
        environment.insert(QStringLiteral("MERCHANT_PROBE_OUTPUT"), probeOutput);
        for (auto it = variables.begin(); it != variables.end(); ++it)
            environment.insert(it.key(), it.value());
        process.setProcessEnvironment(environment);
        process.setWorkingDirectory(workingFolder.path());
        process.start(program, arguments);
    }

    bool finished(int timeoutMs = 30000) { return process.waitForFinished(timeoutMs); }
    QString standardError() { return QString::fromLocal8Bit(process.readAllStandardError()); }
};

} // namespace

TEST(HostProcessTest, TheApplicationReceivesItsArgumentsAsUtf8InOrderAndClosingExitsZero)
{
    Installation installation(kProbeLibrary);
    ProgramRun run;
    run.start(installation.program(), {QStringLiteral("plain"), QStringLiteral("Café")},
              {{QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen")},
               {QStringLiteral("MERCHANT_PROBE_MODE"), QStringLiteral("close")}});
    ASSERT_TRUE(run.finished()) << run.standardError().toStdString();
    EXPECT_EQ(run.process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(run.process.exitCode(), 0) << run.standardError().toStdString();

    QFile recorded(run.probeOutput);
    ASSERT_TRUE(recorded.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = recorded.readAll().trimmed().split('\n');
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0], "2");
    EXPECT_EQ(QByteArray::fromHex(lines[1]), QByteArray("plain"));
    EXPECT_EQ(QByteArray::fromHex(lines[2]), QByteArray("Caf\xc3\xa9"));
}

TEST(HostProcessTest, AnApplicationThatCannotStartEndsTheProgramWithOneAndAMessage)
{
    struct Case {
        const char* name;
        std::optional<QString> library;
        QString mode;
        QString message;
    };
    // A plain text file in the library's place (the source path of this file may be relative to
    // a folder the test does not run in).
    QTemporaryDir scratch;
    const QString textFile = scratch.filePath(QStringLiteral("notes.txt"));
    QFile text(textFile);
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("not a library\n");
    text.close();
    const Case cases[] = {
        {"no library", std::nullopt, {}, QStringLiteral("data/app.so is missing")},
        {"not a library", textFile, {}, QStringLiteral("cannot be loaded")},
        {"library refuses to start", kProbeLibrary, QStringLiteral("refuse"), QStringLiteral("did not start (code 3)")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Installation installation(c.library);
        ProgramRun run;
        run.start(installation.program(), {},
                  {{QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen")}, {QStringLiteral("MERCHANT_PROBE_MODE"), c.mode}});
        ASSERT_TRUE(run.finished());
        const QString error = run.standardError();
        EXPECT_EQ(run.process.exitStatus(), QProcess::NormalExit) << error.toStdString();
        EXPECT_EQ(run.process.exitCode(), 1) << error.toStdString();
        EXPECT_TRUE(error.contains(QStringLiteral("merchant: cannot start: "))) << error.toStdString();
        EXPECT_TRUE(error.contains(c.message)) << error.toStdString();
    }
}

TEST(HostProcessTest, StartedFromAnotherFolderItOpensOneMaximisedWindowThatKeepsItsMinimumAndExitsZeroWhenClosed)
{
    XvfbServer server;
    ASSERT_TRUE(server.isRunning()) << server.errorString().toStdString();
    X11Session x11(server.display());
    ASSERT_TRUE(x11.isConnected());

    struct Case {
        const char* scaleFactor;
        QSize minimumInDevicePixels;
    };
    for (const Case& c : {Case{"1", QSize(1200, 700)}, Case{"1.5", QSize(1800, 1050)}}) {
        SCOPED_TRACE(c.scaleFactor);
        ProgramRun run;
        run.start(kProgram, {},
                  {{QStringLiteral("DISPLAY"), server.display()},
                   {QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb")},
                   {QStringLiteral("QT_SCALE_FACTOR"), QString::fromLatin1(c.scaleFactor)}});
        ASSERT_TRUE(run.process.waitForStarted());

        ASSERT_TRUE(waitUntil([&] { return !x11.viewableWindowsTitled(kTitle).isEmpty(); }, 30000))
            << run.standardError().toStdString();
        const QList<uint32_t> windows = x11.viewableWindowsTitled(kTitle);
        ASSERT_EQ(windows.size(), 1);
        const QStringList state = x11.netWmState(windows[0]);
        EXPECT_TRUE(state.contains(QStringLiteral("_NET_WM_STATE_MAXIMIZED_VERT"))) << state.join(' ').toStdString();
        EXPECT_TRUE(state.contains(QStringLiteral("_NET_WM_STATE_MAXIMIZED_HORZ"))) << state.join(' ').toStdString();
        EXPECT_EQ(x11.minimumSize(windows[0]), c.minimumInDevicePixels);

        x11.requestClose(windows[0]);
        ASSERT_TRUE(run.finished());
        EXPECT_EQ(run.process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(run.process.exitCode(), 0) << run.standardError().toStdString();
    }
}

// The program carries the project's one version number from its start on, and the update check
// offers no update for that very version, only for a higher one.
TEST(HostProcessTest, TheProgramCarriesTheProjectsVersionAndTheUpdateCheckComparesWithIt)
{
    const QString ours = QStringLiteral(MERCHANT_VERSION_TEXT);
    const QString name = ours.left(ours.indexOf(QLatin1Char('+')));
    ASSERT_FALSE(name.isEmpty());

    Installation installation(kProbeLibrary);
    ProgramRun run;
    const QString versionFile = run.workingFolder.filePath(QStringLiteral("version.txt"));
    run.start(installation.program(), {},
              {{QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen")},
               {QStringLiteral("MERCHANT_PROBE_MODE"), QStringLiteral("close")},
               {QStringLiteral("MERCHANT_PROBE_VERSION_OUTPUT"), versionFile}});
    ASSERT_TRUE(run.finished()) << run.standardError().toStdString();
    QFile recorded(versionFile);
    ASSERT_TRUE(recorded.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(recorded.readAll()), ours);

    applyProgramIdentity(); // as the program does before the library starts
    const QString higher = QStringLiteral("%1.%2.%3")
                               .arg(MERCHANT_VERSION_MAJOR)
                               .arg(MERCHANT_VERSION_MINOR)
                               .arg(MERCHANT_VERSION_PATCH + 1);
    const std::pair<QString, bool> cases[] = {{name, false}, {higher, true}, {name + QStringLiteral(".1"), true}};
    for (const auto& [server, update] : cases) {
        installedVersion.clear();
        updateAvailable = !update;
        QCoro::waitFor(checkVersion([server]() -> QCoro::Task<> {
            ServerSettings::instance().store({.windowsVersion = server});
            co_return;
        }));
        EXPECT_EQ(installedVersion, name) << server.toStdString();
        EXPECT_EQ(updateAvailable, update) << server.toStdString();
    }
    installedVersion.clear();
    ServerSettings::instance().clear();
    updateAvailable = false;
}

TEST(HostProcessTest, ASecondStartBringsTheRunningOneToTheFrontAndEndsAndACrashBlocksNoStart)
{
    Installation installation(kProbeLibrary);
    const QMap<QString, QString> offscreen{{QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen")}};
    ProgramRun first;
    first.start(installation.program(), {}, offscreen);
    ASSERT_TRUE(waitUntil([&] { return QFile::exists(first.probeOutput); }, 30000)) << first.standardError().toStdString();

    // The same user (the same settings folder) starts the program again.
    auto startBeside = [&](ProgramRun& run) {
        QMap<QString, QString> variables = offscreen;
        variables.insert(QStringLiteral("XDG_CONFIG_HOME"), first.configFolder.path());
        run.start(installation.program(), {}, variables);
    };
    ProgramRun second;
    startBeside(second);
    ASSERT_TRUE(second.finished());
    EXPECT_EQ(second.process.exitCode(), 0);
    EXPECT_TRUE(second.standardError().contains(QStringLiteral("already running; its window was brought to the front")));
    EXPECT_FALSE(QFile::exists(second.probeOutput)) << "the second start never starts the application";
    QByteArray firstOutput;
    EXPECT_TRUE(waitUntil([&] {
        firstOutput += first.process.readAllStandardOutput();
        return firstOutput.contains("another start brought this window to the front");
    }, 10000)) << firstOutput.toStdString();
    EXPECT_EQ(first.process.state(), QProcess::Running);

    // Another user (another settings folder) has a copy of their own.
    ProgramRun otherUser;
    otherUser.start(installation.program(), {}, offscreen);
    EXPECT_TRUE(waitUntil([&] { return QFile::exists(otherUser.probeOutput); }, 30000)) << otherUser.standardError().toStdString();
    otherUser.process.kill();
    otherUser.finished();

    first.process.kill(); // a crash leaves no lock that blocks the next start
    ASSERT_TRUE(first.finished());
    ProgramRun afterCrash;
    startBeside(afterCrash);
    EXPECT_TRUE(waitUntil([&] { return QFile::exists(afterCrash.probeOutput); }, 30000)) << afterCrash.standardError().toStdString();
    EXPECT_EQ(afterCrash.process.state(), QProcess::Running);
    afterCrash.process.kill();
    afterCrash.finished();
}

// The host preloads the application library on a worker while its main thread creates the Qt
// application. Whichever gets there first, the worker (the preload and the library's static
// initialisers) must leave Qt's main thread to the program: here the worker ends before the
// application is created, so any touch of Qt's threads would show every time.
TEST(HostProcessTest, PreloadingALibraryLeavesQtsMainThreadToTheProgram)
{
    const std::pair<const char*, QString> libraries[] = {
        {"the application library", QStringLiteral(MERCHANT_APP_LIBRARY)},
        {"the stand-in library", kProbeLibrary},
    };
    for (const auto& [name, library] : libraries) {
        SCOPED_TRACE(name);
        ProgramRun run;
        run.start(QStringLiteral(MERCHANT_PRELOAD_CHILD), {QFileInfo(library).absolutePath()},
                  {{QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen")}});
        ASSERT_TRUE(run.finished());
        const QString error = run.standardError();
        EXPECT_EQ(run.process.exitStatus(), QProcess::NormalExit) << error.toStdString();
        EXPECT_EQ(run.process.exitCode(), 0) << error.toStdString();
        EXPECT_FALSE(error.contains(kMainThreadWarning)) << error.toStdString();
    }
}

// The real program, started again and again several at a time (so that the starts load the
// machine and each other), always creates its Qt application on its main thread and shows its
// first frame: no warning about the thread, no crash.
TEST(HostProcessTest, StartedManyTimesSideBySideTheProgramKeepsQtsMainThreadAndShowsItsFirstFrame)
{
    constexpr int kWaves = 5;
    constexpr int kSideBySide = 6;
    for (int wave = 0; wave < kWaves; ++wave) {
        std::vector<std::unique_ptr<ProgramRun>> runs;
        for (int i = 0; i < kSideBySide; ++i) {
            runs.push_back(std::make_unique<ProgramRun>());
            runs.back()->start(kProgram, {},
                               {{QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen")},
                                {QStringLiteral("MERCHANT_FIRST_FRAME_PROBE"), QStringLiteral("exit")}});
        }
        for (int i = 0; i < kSideBySide; ++i) {
            SCOPED_TRACE(testing::Message() << "wave " << wave << ", start " << i);
            ProgramRun& run = *runs[i];
            ASSERT_TRUE(run.finished(120000));
            const QString error = run.standardError();
            EXPECT_EQ(run.process.exitStatus(), QProcess::NormalExit) << error.toStdString();
            EXPECT_EQ(run.process.exitCode(), 0) << error.toStdString();
            EXPECT_TRUE(error.contains(QStringLiteral("first-frame"))) << error.toStdString();
            EXPECT_FALSE(error.contains(kMainThreadWarning)) << error.toStdString();
        }
    }
}

// Sounds and the camera come from the media library, loaded at their first use: the welcome
// screen's first frame comes without Qt Multimedia and the audio libraries it brings.
TEST(HostProcessTest, TheFirstFrameComesWithoutTheSoundAndCameraLibraries)
{
    ProgramRun run;
    run.start(kProgram, {},
              {{QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen")},
               {QStringLiteral("MERCHANT_FIRST_FRAME_PROBE"), QStringLiteral("report")}});
    QString error;
    ASSERT_TRUE(waitUntil([&] {
        error += run.standardError();
        return error.contains(QStringLiteral("first-frame")) || run.process.state() == QProcess::NotRunning;
    }, 120000));
    ASSERT_TRUE(error.contains(QStringLiteral("first-frame"))) << error.toStdString();
    QFile maps(QStringLiteral("/proc/%1/maps").arg(run.process.processId()));
    ASSERT_TRUE(maps.open(QIODevice::ReadOnly));
    const QString mapped = QString::fromLocal8Bit(maps.readAll());
    run.process.kill();
    run.finished();
    EXPECT_TRUE(mapped.contains(QStringLiteral("/data/app.so"))) << mapped.toStdString();
    for (const char* library : {"libQt6Multimedia", "/data/media.so", "libpulse"})
        EXPECT_FALSE(mapped.contains(QLatin1String(library))) << library;
}
