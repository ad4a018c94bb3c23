#pragma once

#include "support/app_root.h"
#include "support/backend_fixture.h"
#include "support/wait_until.h"

#include "app/presentation/navigation/navigator.h"
#include "app/presentation/screens/catalogue/pos_products_screen.h"

#include <QString>

#include <memory>

class MainScreen;

// Base of the tests of the management screens: a signed-in point of sale whose main screen's
// "Gérer" tab opens the screen under test, against the local test backend.
class ManagementScreenTest : public BackendTest {
protected:
    static inline const QString kApi = QStringLiteral("https://tg.merchant-backend.test/api/");

    // Signs in with these permissions (a JSON array) and answers the main screen's own start-up.
    void SetUp() override;
    void TearDown() override;
    void signInWith(const QString& permissions);

    // The main screen, its version checked.
    MainScreen* openMain();
    // The management screen T opened from the hub's tile, as the current page.
    template <typename T>
    T* openFromHub(ManagementScreen screen)
    {
        openHubTile(screen);
        T* page = nullptr;
        EXPECT_TRUE(waitUntil([&] { return (page = qobject_cast<T*>(root->navigator().currentPage())) != nullptr; }));
        return page;
    }
    // The top route once it is a T.
    template <typename T>
    T* top()
    {
        T* found = nullptr;
        EXPECT_TRUE(waitUntil([&] { return (found = qobject_cast<T*>(root->navigator().topRoute())) != nullptr; }));
        return found;
    }
    int count(const QByteArray& method, const QString& address) const;
    // The last request of that method (an empty one when none was sent).
    RecordedRequest lastSent(const QByteArray& method) const;
    // The message showing now, empty when none.
    QString shownMessage() const;

    SimulatedNetwork network;
    std::unique_ptr<RootView> root;

private:
    void openHubTile(ManagementScreen screen);
};
