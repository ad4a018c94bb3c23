/*
 * Builds the selling screen for a test on top of the signed-in backend fixture, and takes it down
 * again. SetUp signs in, empties the shared catalogue and taxes and swaps the Sell tab's factory.
 * A test then calls serveCatalogue before openSellScreen, so that the routes exist when the screen
 * asks for its data. TearDown destroys the widgets before it resets the shared state they were
 * opened on.
 */
#include "support/app_root.h"
#include "support/sell_screen_fixture.h"

#include "app/presentation/navigation/navigator.h"
#include "app/presentation/screens/selling/sell_products_screen_state.h"
#include "app/presentation/screens/shell/tab_screens.h"
#include "app/presentation/state/pos_catalogue.h"
#include "app/presentation/state/pos_taxes.h"
#include "app/services/display/customer_display_service.h"
#include "app/utils/globals.h"
#include "support/wait_until.h"
#include "support/signed_in_edit.h"

#include <QCoreApplication>

#include <qcoro/qcorotask.h>

void SellScreenFixture::SetUp()
{
    BackendTest::SetUp();
    signIn();
    // Comes after signIn, as editSignedIn starts from an empty record when there is no session.
    editSignedIn([&](ResultModel& record) { record.isAutomaticCashRegister = true; });
    PosCatalogue::instance().clear();
    PosTaxes::instance().clear();
    backend->on("GET", QStringLiteral("https://tg.merchant-backend.test/api/setting/GetAllSettings")).reply(200, "[]");
    // The lambda keeps a pointer to this fixture to hand its manual clock to the screen, so
    // TearDown must take the factory out again.
    TabScreens::factory(TabScreen::sellProducts) = [this](const AppOwners& owners) { return new SellProductsScreen(owners, clock); };
}

void SellScreenFixture::TearDown()
{
    root.reset();
    TabScreens::factory(TabScreen::sellProducts) = nullptr;
    QCoro::waitFor(CustomerDisplayService::instance().clearConfig());
    PosCatalogue::instance().clear();
    PosTaxes::instance().clear();
    BackendTest::TearDown();
}

void SellScreenFixture::serveCatalogue(const rec::Json& products)
{
    const QString api = QStringLiteral("https://tg.merchant-backend.test/api/");
    backend->on("GET", api + "Products/GetAllProducts").reply(200, rec::dumpUtf8(products));
    for (const char* empty : {"Category/GetAllCategory", "Packages/GetAllPackages", "ServicePackages/GetAllServicePackages",
                              "BeneficiarysTaxes/GetBeneficiarysTaxes"})
        backend->on("GET", api + QLatin1String(empty)).reply(200, "[]");
    backend->on("GET", api + "CashRegisterSession/GetCurrentSession").reply(404, "");
}

SellProductsScreen* SellScreenFixture::openSellScreen(const std::function<bool(SellProductsScreen&)>& loaded)
{
    root = makeAppRoot(network);
    main = new MainScreen(appOwners(), BeneficiaryType::pos);
    root->navigator().pushAndRemoveAll(main);
    SellProductsScreen* screen = main->findChild<SellProductsScreen*>();
    EXPECT_NE(screen, nullptr);
    // EXPECT_NE lets the test go on, so a missing screen is kept away from loaded here and is
    // returned as null.
    if (screen) {
        EXPECT_TRUE(waitUntil([&] { return loaded(*screen); }));
    }
    QCoreApplication::processEvents();
    return screen;
}
