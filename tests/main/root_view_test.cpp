/*
 * Drives a real root window through its start-up and checks three behaviours of the shell:
 * deferred services, theme and focus. The fixture builds each root from a fresh registry and shows
 * it, so a test has to arrange stored values and services before calling makeRoot. After that the
 * tests act through the window, its registry or its navigator and read the effect from counters,
 * the captured log, the application palette or the focus.
 */
#include "app/main/root_view.h"

#include "app/data/local_storage.h"
#include "app/data/storage_keys.h"
#include "app/main/root_holders.h"
#include "app/main/root_registry.h"
#include "app/presentation/components/active_theme.h"
#include "app/presentation/navigation/navigator.h"
#include "app/presentation/state/theme_mode_cubit.h"
#include "app/utils/globals.h"
#include "support/log_capture.h"
#include "support/temp_store.h"
#include "support/wait_until.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include <qcoro/qcorotask.h>

namespace {

QCoro::Task<> countCall(int* calls)
{
    // A QCoro task runs at the call up to its first suspension, so the count rises even if nobody
    // awaits the task.
    ++*calls;
    co_return;
}

QCoro::Task<> failingService()
{
    throw std::runtime_error("no audio device");
    // Never reached, but it makes the function a coroutine: the exception is then kept in the task
    // instead of leaving the call itself.
    co_return;
}

class RootViewTest : public TempStoreTest {
protected:
    std::unique_ptr<RootView> makeRoot(AppServices services = {})
    {
        // This flag lives outside the fixture, so it is cleared before the root is built and a
        // value set by an earlier test cannot leak in.
        isAuth = false;
        auto* registry = new RootRegistry;
        registerRootHolders(*registry);
        auto root = std::make_unique<RootView>(registry, std::move(services));
        root->resize(900, 600);
        root->show();
        return root;
    }
};

} // namespace

TEST_F(RootViewTest, TheDeferredServicesStartOnceAfterTheFirstFrameAndTheirFailuresAreOnlyLogged)
{
    LogCapture log;
    int notificationStarts = 0;
    AppServices services;
    services.initializeNotificationService = [&notificationStarts] { return countCall(&notificationStarts); };
    services.startAudioService = [] { return failingService(); };
    auto root = makeRoot(services);
    EXPECT_EQ(notificationStarts, 0) << "nothing before the first frame";
    ASSERT_TRUE(QTest::qWaitForWindowExposed(root.get()));
    ASSERT_TRUE(waitUntil([&] { return notificationStarts == 1; }));
    // A second paint must not start the services again, so one is requested and delivered before
    // the count is read again.
    root->update();
    QApplication::processEvents();
    EXPECT_EQ(notificationStarts, 1);
    EXPECT_TRUE(log.contains(QStringLiteral("APP: AudioService init error: no audio device")));
}

TEST_F(RootViewTest, TheShellFollowsTheChosenThemeMode)
{
    // Stored before makeRoot because the root is expected to come up in this mode: 0.0 gives the
    // night theme checked below.
    QCoro::waitFor(LocalStorage(StorageKeys::themeMode).setData(0.0));
    auto root = makeRoot();
    EXPECT_TRUE(root->isNightTheme());
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), QColor::fromRgba(0xFF1A1D21));
    root->registry().get<ThemeModeCubit>().changeThemeMode(ThemeMode::light);
    EXPECT_FALSE(root->isNightTheme());
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), QColor::fromRgba(0xFFF3F3F9));
    EXPECT_EQ(activeTheme().pageBackground, QColor::fromRgba(0xFFF3F3F9));
}

TEST_F(RootViewTest, ATapOnAnEmptyPartOfAScreenEndsTextInput)
{
    auto root = makeRoot();
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    auto* field = new QLineEdit;
    auto* empty = new QLabel(QStringLiteral("nothing to press here"));
    layout->addWidget(field);
    layout->addWidget(empty);
    root->navigator().push(page);
    root->activateWindow();
    // Qt gives keyboard focus only within the active window; without this wait hasFocus() could
    // still be false after setFocus().
    ASSERT_TRUE(QTest::qWaitForWindowActive(root.get()));
    field->setFocus();
    ASSERT_TRUE(field->hasFocus());

    // A QLabel takes no focus on a click by default, so the field does not lose it merely by focus
    // moving to the label.
    QTest::mouseClick(empty, Qt::LeftButton);
    EXPECT_FALSE(field->hasFocus());
    QTest::mouseClick(field, Qt::LeftButton);
    EXPECT_TRUE(field->hasFocus()) << "a tap on the field itself keeps it";
}
