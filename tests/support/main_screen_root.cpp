/*
 * Puts a main screen on a fresh application root, and finds one of its tabs by the screen it
 * shows.
 */
#include "support/main_screen_root.h"

#include "app/presentation/navigation/navigator.h"
#include "support/app_root.h"
#include "support/wait_until.h"

#include <gtest/gtest.h>

MainScreen* openMainScreen(std::unique_ptr<RootView>& root, SimulatedNetwork& network, BeneficiaryType type)
{
    // Without this reset, the old root would be destroyed only after makeAppRoot() had built the
    // new one, and both would exist for a while.
    root.reset();
    root = makeAppRoot(network);
    auto* main = new MainScreen(type);
    root->navigator().pushAndRemoveAll(main);
    EXPECT_TRUE(waitUntil([&] { return main->versionChecked(); }));
    return main;
}

QWidget* showTabScreen(MainScreen& main, TabScreen screen)
{
    for (int i = 0; i < int(main.tabs().size()); ++i) {
        if (main.tabs()[size_t(i)].screen == screen) {
            main.selectTab(i);
            return main.currentTab();
        }
    }
    return nullptr;
}
