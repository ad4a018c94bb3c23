/*
 * Signs a session in, answers two start-up requests and walks from the main screen's hub tab to a
 * management screen by clicking its tile. SetUp() comes first, then openMain() fills the shared
 * root, which the navigation and message helpers read. What the screens sent is read back from the
 * backend's recorded requests.
 */
#include "support/management_fixture.h"

#include "support/main_screen_root.h"
#include "support/recorded_requests.h"

#include "app/presentation/screens/catalogue/management_tile.h"
#include "app/presentation/screens/shell/main_screen.h"
#include "app/utils/globals.h"
#include "app/data/signed_in_session.h"

void ManagementScreenTest::SetUp()
{
    BackendTest::SetUp();
    signInWith(QStringLiteral("[]"));
    backend->on("GET", kApi + QStringLiteral("setting/GetAllSettings")).reply(200, "[]");
    backend->on("GET", kApi + QStringLiteral("CashRegisterSession/GetCurrentSession")).reply(404);
}

void ManagementScreenTest::TearDown()
{
    // The screens are destroyed before the base fixture takes down what it set up.
    root.reset();
    BackendTest::TearDown();
}

void ManagementScreenTest::signInWith(const QString& permissions)
{
    // The permissions are spliced in as raw JSON, so they must be a valid array: "[]" ends the
    // text with "permissions":[]}.
    SignedInSession::instance().replace(ResultModel::fromJson(QStringLiteral(R"({"isSuccess":true,"token":"tok-SECRET-management","beneficiaryId":"B-7",)"
                                                       R"("firstName":"Awa","lastName":"Koffi","storagelocationId":"SL-1","permissions":)")
                                        + permissions + QStringLiteral("}")));
}

MainScreen* ManagementScreenTest::openMain()
{
    return openMainScreen(root, network);
}

void ManagementScreenTest::openHubTile(ManagementScreen screen)
{
    MainScreen* main = openMain();
    auto* hub = qobject_cast<PosProductsScreen*>(showTabScreen(*main, TabScreen::posProducts));
    // A failed ASSERT returns from this function only, which must therefore return void; the
    // caller goes on to its own wait.
    ASSERT_NE(hub, nullptr);
    hub->tile(screen)->click();
}

int ManagementScreenTest::count(const QByteArray& method, const QString& address) const
{
    return requestCount(*backend, method, address);
}

RecordedRequest ManagementScreenTest::lastSent(const QByteArray& method) const
{
    return lastRequestOf(*backend, method);
}

QString ManagementScreenTest::shownMessage() const
{
    // The leading :: reaches the free function; the bare name would find this method, which takes
    // no argument.
    return ::shownMessage(root->navigator());
}
