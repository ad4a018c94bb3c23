/*
 * Renders the root view to image files for each theme and size, going through the application's
 * own theme cubit. Every picture follows the same order: change the look, let it settle, grab,
 * save. Failed checks are recorded without stopping, so the remaining pictures are still taken and
 * the closing reset still runs.
 */
#include "support/screenshots.h"

#include "app/main/root_view.h"
#include "app/main/root_registry.h"
#include "app/presentation/state/theme_mode_cubit.h"
#include "support/app_root.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDir>
#include <QPainter>
#include <QSize>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Waits a fixed time while events keep being processed; a grab made straight after a change could
// catch a half-finished look.
void settle()
{
    // Layouts, the theme's re-polish and short entrance animations.
    QTest::qWait(350);
}

} // namespace

void saveScreenshots(RootView& root, const QString& name)
{
    // The empty braces make an empty function, which the other overload tests before calling.
    saveScreenshots(root, name, {});
}

void saveScreenshots(RootView& root, const QString& name, const std::function<void(const QString& look)>& look)
{
    const QDir folder(screenshotFolder());
    // An active window, so that the control given the focus shows its ring.
    root.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&root));
    auto& theme = root.registry().get<ThemeModeCubit>();
    for (const auto& [label, mode] : {std::pair{"day", ThemeMode::light}, std::pair{"night", ThemeMode::dark}}) {
        theme.changeThemeMode(mode);
        for (const QSize size : {QSize(1920, 1080), kSmallestWindowContent}) {
            root.resize(size);
            settle();
            const QString file = QStringLiteral("%1_%2_%3x%4.png")
                                     .arg(name, QLatin1String(label))
                                     .arg(size.width())
                                     .arg(size.height());
            EXPECT_TRUE(root.grab().save(folder.filePath(file))) << file.toStdString();
            if (look)
                look(QStringLiteral("%1 %2x%3").arg(QLatin1String(label)).arg(size.width()).arg(size.height()));
        }
    }
    theme.changeThemeMode(ThemeMode::light);
    root.resize(1280, 720);
    settle();
}

void saveDropDownScreenshots(RootView& root, QComboBox& box, const QString& name)
{
    const QDir folder(screenshotFolder());
    root.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&root));
    auto& theme = root.registry().get<ThemeModeCubit>();
    root.resize(kSmallestWindowContent);
    for (const auto& [label, mode] : {std::pair{"day", ThemeMode::light}, std::pair{"night", ThemeMode::dark}}) {
        theme.changeThemeMode(mode);
        settle();
        box.showPopup();
        // The view sits inside the popup's own top-level window, and that window is what has to be
        // exposed and grabbed.
        QWidget* list = box.view()->window();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(list));
        settle();
        QPixmap picture = root.grab();
        QPainter painter(&picture);
        // The list's corner goes through screen coordinates into the root's: a list at (300, 400)
        // over a root at (100, 50) is drawn at (200, 350).
        painter.drawPixmap(root.mapFromGlobal(list->mapToGlobal(QPoint(0, 0))), list->grab());
        painter.end();
        box.hidePopup();
        const QString file = QStringLiteral("%1_%2_%3x%4.png")
                                 .arg(name, QLatin1String(label))
                                 .arg(kSmallestWindowContent.width())
                                 .arg(kSmallestWindowContent.height());
        EXPECT_TRUE(picture.save(folder.filePath(file))) << file.toStdString();
    }
    theme.changeThemeMode(ThemeMode::light);
    root.resize(1280, 720);
    settle();
}
