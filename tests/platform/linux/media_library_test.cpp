// Sounds and the camera come from the media library, loaded at first use from beside the file
// that uses it. A missing or foreign library leaves the program silent and without a camera,
// with the reason logged, never a crash.
#include "platform/media_library.h"
#include "support/log_capture.h"

#include <QFile>
#include <QFileInfo>
#include <QLibrary>
#include <QLibraryInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(MediaLibraryTest, TheLibraryBesideTheCodeIsLoadedOnceAndOffersSoundsAndTheCamera)
{
    const QString path = platform::mediaLibraryPath();
    ASSERT_TRUE(QFileInfo::exists(path)) << path.toStdString();
    const platform::MediaFacilities* media = platform::mediaFacilities();
    ASSERT_NE(media, nullptr);
    // A second call has to give the same object, which shows that the library is not set up anew
    // for each caller.
    EXPECT_EQ(platform::mediaFacilities(), media);
    EXPECT_NE(media->createAudioPlayer(), nullptr);
    const auto camera = media->createCamera({});
    ASSERT_NE(camera, nullptr);
    // Only a machine without a camera takes this branch: starting must then fail and the torch
    // must report itself unavailable. Where a camera exists, it is not started.
    if (!camera->isAvailable()) {
        EXPECT_FALSE(camera->start());
        EXPECT_EQ(camera->torch(), platform::CameraDevice::Torch::unavailable);
    }

    // Another version of the interface gets nothing.
    QLibrary library(path);
    // Loading a library that the process already holds gives the same loaded image, so the entry
    // below can be compared by pointer with what mediaFacilities() returned.
    ASSERT_TRUE(library.load()) << library.errorString().toStdString();
    const auto entry = reinterpret_cast<platform::MediaEntryFunction>(library.resolve(platform::mediaEntryName));
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry(platform::mediaInterfaceVersion), media);
    EXPECT_EQ(entry(platform::mediaInterfaceVersion + 1), nullptr);
}

TEST(MediaLibraryTest, AMissingOrForeignLibraryGivesNoFacilitiesAndALoggedReason)
{
    QTemporaryDir dir;
    const QString notALibrary = dir.filePath(QStringLiteral("media.so"));
    QFile file(notALibrary);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a shared library\n");
    // Closing flushes the text to disk, so the loader meets a file with wrong content rather than
    // an empty one.
    file.close();
    // Qt's own core library is a real shared library that loads without error, so this case gets
    // past loading and fails only at the missing entry point. That is why its expected reason
    // differs from the other two.
    const QString withoutTheEntry = QLibraryInfo::path(QLibraryInfo::LibrariesPath) + QStringLiteral("/libQt6Core.so.6");
    ASSERT_TRUE(QFileInfo::exists(withoutTheEntry));

    const struct {
        const char* name;
        QString path;
        QString reason;
    } cases[] = {
        {"missing", dir.filePath(QStringLiteral("absent/media.so")), QStringLiteral("the media library cannot be loaded")},
        {"not a library", notALibrary, QStringLiteral("the media library cannot be loaded")},
        {"without the entry", withoutTheEntry, QStringLiteral("is not a media library of this version")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new capture for each case keeps the count of one below free of lines from the previous
        // case.
        LogCapture logs;
        EXPECT_EQ(platform::loadMediaLibrary(c.path), nullptr);
        const QStringList reasons = logs.lines().filter(c.reason);
        ASSERT_EQ(reasons.size(), 1) << logs.all().toStdString();
        // The one logged line must carry both the cause and its consequence for the user.
        EXPECT_TRUE(reasons.first().contains(QStringLiteral("no sound and no camera")));
    }
}
