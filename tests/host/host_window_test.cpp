/*
 * Opens a HostWindow on the folder of the probe library and checks what is on screen at each
 * moment. The probe's mode is passed through an environment variable, which the library reads when
 * it is started. An event filter catches the instant of the first show, since by the time a test
 * can look, the page and the visible window are both there and their order is lost.
 */
#include "host/host_window.h"

#include "support/wait_until.h"

#include <QEvent>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

// Notes whether the window already held the application's view when it was first shown.
class ShowWatcher : public QObject {
public:
    // The watcher must not outlive the window it points to; declared after it, it is destroyed
    // first, and Qt then drops the filter.
    explicit ShowWatcher(HostWindow* window) : m_window(window) { window->installEventFilter(this); }
    bool shown = false;
    bool contentAtShow = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Only the first show counts: a later show event would find the page in place and hide a
        // window that had opened empty.
        if (watched == m_window && event->type() == QEvent::Show && !shown) {
            shown = true;
            // A page that is known but not yet parented to the window would not be drawn in it, so
            // both are required.
            contentAtShow = m_window->content() != nullptr && m_window->content()->parentWidget() == m_window;
        }
        // False lets the event go on to the window, which would otherwise miss its own show.
        return false;
    }

private:
    HostWindow* m_window;
};

} // namespace

TEST(HostWindowTest, StaysHiddenUntilTheApplicationHandsOverItsViewThenShowsMaximised)
{
    // Must be set before open: with "defer" the page comes from a zero timer, so open returns
    // while the window is still without one.
    qputenv("MERCHANT_PROBE_MODE", "defer");
    HostWindow window({}, QFileInfo(QStringLiteral(MERCHANT_PROBE_LIBRARY)).absolutePath());
    ShowWatcher watcher(&window);
    ASSERT_TRUE(window.open(QStringLiteral("Brivo Dezidu"), QPoint(10, 10), QSize(1280, 720))) << window.errorString().toStdString();

    EXPECT_FALSE(window.isVisible()) << "nothing is shown before the application's first view";
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Brivo Dezidu"));
    // The requested geometry can only be read now, before maximising replaces it.
    EXPECT_EQ(window.geometry(), QRect(10, 10, 1280, 720));
    EXPECT_EQ(window.minimumSize(), QSize(1200, 700));

    ASSERT_TRUE(waitUntil([&] { return window.isVisible(); }));
    EXPECT_TRUE(watcher.contentAtShow);
    EXPECT_TRUE(window.isMaximized());
    EXPECT_EQ(window.content()->objectName(), QStringLiteral("probePage"));
    qunsetenv("MERCHANT_PROBE_MODE");
}

TEST(HostWindowTest, RegistersTheTenExtensionsInTheirFixedOrderBeforeTheApplicationStarts)
{
    HostWindow window({}, QFileInfo(QStringLiteral(MERCHANT_PROBE_LIBRARY)).absolutePath());
    ASSERT_TRUE(window.open(QStringLiteral("Brivo Dezidu"), QPoint(10, 10), QSize(1280, 720)));
    using platform::ExtensionKind;
    std::vector<ExtensionKind> kinds;
    for (const auto& entry : window.extensions().entries())
        kinds.push_back(entry.kind);
    EXPECT_EQ(kinds, (std::vector<ExtensionKind>{ExtensionKind::AudioPlayback, ExtensionKind::CharsetConversion,
                                                 ExtensionKind::Connectivity, ExtensionKind::CloudMessagingCore,
                                                 ExtensionKind::PosPrinter, ExtensionKind::DeviceIdentifier,
                                                 ExtensionKind::Permissions, ExtensionKind::SystemPrinting,
                                                 ExtensionKind::Share, ExtensionKind::UrlLauncher}));
}
