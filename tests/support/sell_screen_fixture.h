#pragma once

#include "app/presentation/screens/selling/sell_products_screen.h"
#include "app/presentation/screens/shell/main_screen.h"
#include "app/main/root_view.h"
#include "app/data/models/record.h"
#include "app/presentation/navigation/navigator.h"

#include "support/app_root.h"
#include "support/backend_fixture.h"
#include "support/manual_clock.h"

#include <QAbstractButton>

#include <functional>
#include <memory>

// The selling screen on the main screen of a signed-in pos merchant whose register is automatic,
// on a manual clock. Each test serves its catalogue on the backend, then opens the screen; when
// the test ends the catalogue, the taxes and the customer display's set-up are forgotten.
class SellScreenFixture : public BackendTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Serves a catalogue of these products, with no category, package, service package or tax,
    // and no open register session.
    void serveCatalogue(const rec::Json& products);
    // Opens the main screen on its Sell tab and waits until loaded holds for the screen.
    SellProductsScreen* openSellScreen(const std::function<bool(SellProductsScreen&)>& loaded);

    // The widget of that object name under the navigator (the screen and what it shows over it).
    template <typename T = QAbstractButton>
    T* find(const char* name)
    {
        return root->navigator().findChild<T*>(QString::fromLatin1(name));
    }
    // Whether the widget of that name exists and is visible.
    bool shown(const char* name)
    {
        QWidget* widget = find<QWidget>(name);
        return widget && widget->isVisible();
    }

    SimulatedNetwork network;
    ManualClock clock;
    std::unique_ptr<RootView> root;
    MainScreen* main = nullptr;
};
