#include "app/data/local_cache_store.h"
#include "app/main/root_registry.h"
#include "app/presentation/screens/selling/payment_dialog.h"
#include "app/presentation/screens/selling/sell_products_screen_state.h"
#include "app/presentation/screens/selling/sell_screen_startup.h"
#include "app/presentation/state/cash_register_session_provider.h"
#include "app/presentation/state/pos_cart_manager.h"
#include "app/presentation/state/pos_catalogue.h"
#include "app/presentation/state/pos_offline_cash_sale_cubit.h"
#include "app/presentation/state/pos_taxes.h"
#include "app/utils/globals.h"
#include "support/cart_lines.h"
#include "support/fixtures.h"
#include "support/register_owner.h"
#include "support/screenshots.h"
#include "support/sell_screen_fixture.h"
#include "support/wait_until.h"
#include "support/signed_in_edit.h"

#include <QCoreApplication>
#include <QTest>

using namespace std::chrono_literals;

namespace {

const QString kHost = QStringLiteral("tg.merchant-backend.test");
const QString kApi = QStringLiteral("https://tg.merchant-backend.test/api/");
const QString kCurrentSession = kApi + QStringLiteral("CashRegisterSession/GetCurrentSession");
const QString kCreate = kApi + QStringLiteral("BeneficiaireTransaction/CreateTransaction");
const QByteArray kOpenSession = R"({"id":"CS-1","deviceId":"DEV-7","openingAmount":10000,"status":"Open"})";

rec::Json product()
{
    rec::Json map = rec::parse(readFixture(QStringLiteral("pos/product.json")));
    map["productid"] = "P-1";
    map["name"] = "Riz 1kg";
    map["reference"] = "RIZ-1";
    map["sellingprice"] = 2500;
    map["discountPrice"] = 0;
    map["HasVariants"] = false;
    map["ContainerProductId"] = nullptr;
    map["imageUrl"] = nullptr;
    return map;
}

} // namespace

// A till restarted while the backend cannot be reached still sells: under the last register
// session it knew open (kept on this computer by the register's owner), saying that the register
// is not checked; once the backend is back, the session is checked again and the cash sales kept
// meanwhile are uploaded.
class OfflineRestartTest : public SellScreenFixture {
protected:
    void SetUp() override
    {
        SellScreenFixture::SetUp();
        editSignedIn([&](ResultModel& record) { record.isAutomaticCashRegister = false; });
        editSignedIn([&](ResultModel& record) { record.beneficiaryId = QStringLiteral("B-7"); });
        editSignedIn([&](ResultModel& record) { record.storageLocationId = QStringLiteral("S-1"); });
        CashRegisterSessionProvider::recheckPeriod = 300ms;
    }
    void serveTheShop()
    {
        serveCatalogue(rec::Json::array({product()}));
        backend->on("GET", kCurrentSession).reply(200, kOpenSession);
    }
    SellProductsScreen* openTill()
    {
        return openSellScreen([](SellProductsScreen& shown) { return PosCatalogue::instance().products().size() == 1 && !shown.state().isLoading(); });
    }
    size_t queued() { return RootRegistry::of(main)->get<PosOfflineCashSaleCubit>().state().size(); }
    int creates() const
    {
        int count = 0;
        for (const RecordedRequest& request : backend->requests())
            count += request.address == kCreate ? 1 : 0;
        return count;
    }
};

TEST_F(OfflineRestartTest, ARestartWithTheBackendStoppedSellsOfflineAndUploadsOnceItIsBack)
{
    serveTheShop();
    SellProductsScreen* screen = openTill();
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(waitUntil([&] { return shown("sellingArea") && registerOf(*screen).hasOpenSession(); }));
    // What the till keeps on this computer: the catalogue and the session known open.
    ASSERT_TRUE(waitUntil([&] {
        return QCoro::waitFor(LocalCacheStore::instance().read(QStringLiteral("cash_register_session_B-7"))).isValid();
    }));

    // The till stops; it starts again with the backend stopped.
    root.reset();
    PosCatalogue::instance().clear();
    PosTaxes::instance().clear();
    backend->refuse(kHost);
    screen = openTill();
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(waitUntil([&] { return shown("sellingArea") && shown("registerUncheckedNotice"); }));
    EXPECT_FALSE(shown("noSessionBody"));
    EXPECT_TRUE(registerOf(*screen).isUnchecked());
    EXPECT_EQ(registerOf(*screen).currentSession()->id, QStringLiteral("CS-1"));
    saveScreenshots(*root, QStringLiteral("sell_offline_after_restart"));

    // A cash sale is kept in the queue.
    auto& queue = RootRegistry::of(main)->get<PosOfflineCashSaleCubit>();
    QCoro::waitFor(queue.init());
    const size_t before = queued();
    RootRegistry::of(main)->get<PosCartManager>().activeCart().addProduct(cartLine("P-1", 1, 2500));
    QCoreApplication::processEvents();
    find("sellButton")->click();
    ASSERT_TRUE(waitUntil([&] { return shown("paymentCash"); }));
    find("paymentCash")->click();
    ASSERT_TRUE(waitUntil([&] { return queued() == before + 1; }));
    EXPECT_EQ(creates(), 0);

    // The backend is back: the session is checked again, and the sale leaves the queue once.
    serveTheShop();
    backend->on("POST", kCreate).reply(200, R"({"isSuccess":true,"status":"01","salesId":"SRV-1","reference":"SRV-REF","message":"Vente effectuee","resteTransaction":0,"transactionDate":"2026-12-16T10:00:00.000"})");
    ASSERT_TRUE(waitUntil([&] { return !shown("registerUncheckedNotice") && !registerOf(*screen).isUnchecked(); }));
    clock.advance(SellScreenStartup::pollPeriod); // the screen's next upload
    ASSERT_TRUE(waitUntil([&] { return queued() == before && creates() == 1; }));
    QTest::qWait(200);
    EXPECT_EQ(creates(), 1);
}
