// A cash sale from the merchant's first click to the printed ticket, through the real widgets of
// the offscreen window, the real queue file and the local test backend: sign in, choose the point
// of sale, open Sell, put three items in the cart, pay cash. The sale must be on disk before it is
// sent, sent once with its own identity and date, leave the queue once confirmed, show in today's
// sales, and come out of the ticket printer (a raw queue of a private cupsd) with its offline
// reference and the products' names.
#include "app/data/local_cache_store.h"
#include "app/data/local_storage.h"
#include "app/data/offline_sales_queue_repository.h"
#include "app/data/sqlite/sqlite_database.h"
#include "app/data/storage_keys.h"
#include "app/presentation/components/pos_sell_product_tile.h"
#include "app/presentation/navigation/navigator.h"
#include "app/presentation/screens/selling/payment_dialog.h"
#include "app/presentation/screens/selling/sell_catalogue_panel.h"
#include "app/presentation/screens/selling/sell_products_screen.h"
#include "app/presentation/screens/selling/sell_products_screen_state.h"
#include "app/data/today_sales_cache.h"
#include "app/presentation/screens/shell/main_screen.h"
#include "app/presentation/state/pos_catalogue.h"
#include "app/presentation/state/pos_taxes.h"
#include "app/services/printing/windows_raw_printer_service.h"
#include "app/utils/globals.h"

#include "support/app_root.h"
#include "support/backend_fixture.h"
#include "support/private_cups_server.h"
#include "support/recorded_requests.h"
#include "support/sale_answers.h"
#include "support/screenshots.h"
#include "support/wait_until.h"
#include "app/data/signed_in_session.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include <qcoro/qcorotask.h>

#include <gtest/gtest.h>

using rec::Json;
using namespace std::chrono_literals;

namespace {

const QString kApi = QStringLiteral("https://tg.merchant-backend.test/api/");
const QString kLogin = kApi + "authentication/Login";
const QString kCreate = kApi + "BeneficiaireTransaction/CreateTransaction";
const QString kTicketQueue = QStringLiteral("POS-58");
constexpr const char* kPassword = "pw-SECRET-road";
constexpr const char* kToken = "tok-SECRET-road";

QByteArray sessionAnswer()
{
    Json session = Json::object();
    session["isSuccess"] = true;
    session["token"] = kToken;
    session["message"] = "Bienvenue Awa";
    session["beneficiaryId"] = "B-7";
    session["storagelocationId"] = "S-1";
    session["firstName"] = "Awa";
    session["tpeRole"] = "Vendeur";
    session["isAutomaticCashRegister"] = true;
    session["permissions"] = Json::array({"MOB.Sale.Create", "MOB.Sale.Print"});
    return rec::dumpUtf8(session);
}

Json product(const char* id, const char* name, double price)
{
    return Json{{"productid", id},      {"name", name},           {"reference", std::string("REF-") + id},
                {"sellingprice", price}, {"productcategorycode", "PLATS"}, {"quantity", 40},
                {"isSellable", true},    {"isservice", false},     {"HasVariants", false}};
}

// The queued sales as they are in the file now, read through a connection of the test's own.
std::vector<Json> rowsOnDisk(const QString& path)
{
    std::vector<Json> rows;
    SqliteDatabase db = SqliteDatabase::open(path, SqliteDatabase::Mode::ReadOnly);
    SqliteStatement select = db.prepare("SELECT payload FROM offline_sales_queue ORDER BY id");
    while (select.step())
        rows.push_back(rec::parse(QString::fromUtf8(select.columnText(0))));
    return rows;
}

class SaleMainRoadTest : public BackendTest {
protected:
    void SetUp() override
    {
        BackendTest::SetUp();
        // The queue file of this program lives in a fresh folder, as on a new computer.
        ASSERT_TRUE(localData.isValid());
        qputenv("LOCALAPPDATA", localData.path().toUtf8());
        isAuth = false;
        SignedInSession::instance().replace(std::nullopt);
        PosCatalogue::instance().clear();
        PosTaxes::instance().clear();
    }
    void TearDown() override
    {
        root.reset();
        PosCatalogue::instance().clear();
        PosTaxes::instance().clear();
        BackendTest::TearDown();
    }

    template <typename T = QAbstractButton>
    T* find(const char* name)
    {
        return root->navigator().findChild<T*>(QString::fromLatin1(name));
    }
    void click(const char* name)
    {
        auto* button = find(name);
        ASSERT_TRUE(button && button->isVisible()) << name;
        QTest::mouseClick(button, Qt::LeftButton);
    }
    // A click in the middle of the product's tile.
    static void clickTile(PosProductGridView* grid, const QString& productId)
    {
        const auto& records = static_cast<PosProductListModel*>(grid->model())->records();
        for (size_t row = 0; row < records.size(); ++row) {
            if (records[row].productId != productId)
                continue;
            const QRect rect = grid->visualRect(grid->model()->index(int(row), 0));
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, rect.center());
            return;
        }
        ADD_FAILURE() << "no tile for " << productId.toStdString();
    }

    QTemporaryDir localData;
    SimulatedNetwork network;
    std::unique_ptr<RootView> root;
};

} // namespace

TEST_F(SaleMainRoadTest, ACashSaleIsKeptOnDiskSentOnceListedForTodayAndPrinted)
{
    TicketAndOfficeQueues printers;
    printers.start(kTicketQueue, QStringLiteral("office-laserjet"));
    if (printers.isCupsMissing())
        GTEST_SKIP() << "cupsd is not installed (scripts/setup.sh installs it)";
    ASSERT_TRUE(printers.isReady()) << printers.error().toStdString();
    QCoro::waitFor(WindowsRawPrinterService::setPreferredPrinter(kTicketQueue));

    backend->on("POST", kLogin).reply(200, sessionAnswer());
    backend->on("GET", kApi + "Products/GetAllProducts")
        .reply(200, rec::dumpUtf8(Json::array({product("P-1", "Poulet", 2000), product("P-2", "Riz gras", 1500)})));
    backend->on("GET", kApi + "BeneficiarysTaxes/GetBeneficiarysTaxes").reply(200, "[]");
    backend->on("GET", kApi + "setting/GetAllSettings").reply(200, "[]");
    backend->on("GET", kApi + "Beneficiarys/GetIsAutomaticCashRegister/B-7").reply(200, R"({"isAutomaticCashRegister":true})");
    // The backend confirms the sale under an id of its own, held a moment so that the queued row
    // can be looked at while the backend has the sale.
    backend->on("POST", kCreate)
        .reply(200, recordedSaleAnswer(QStringLiteral("6f1c2d3e-4b5a-4c6d-8e9f-0a1b2c3d4e5f"), QStringLiteral("SRV-77")))
        .after(1500ms);

    // Sign in from the welcome screen.
    root = makeAppRoot(network);
    click("signInButton");
    ASSERT_TRUE(waitUntil([&] { return find<QLineEdit>("passwordField") != nullptr; }));
    QCoreApplication::processEvents();
    QTest::keyClicks(find<QLineEdit>("usernameField"), QStringLiteral("awa"));
    QTest::keyClicks(find<QLineEdit>("passwordField"), QString::fromLatin1(kPassword));
    click("loginButton");

    // The point of sale, then its Sell tab.
    ASSERT_TRUE(waitUntil([&] { return find("menuTile_pos") && find("menuTile_pos")->isVisible(); }));
    EXPECT_EQ(find("menuTile_pos")->text(), "Point de vente");
    click("menuTile_pos");
    MainScreen* main = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        main = qobject_cast<MainScreen*>(root->navigator().currentPage());
        return main && main->versionChecked();
    }));
    QAbstractButton* sellTab = nullptr;
    for (QAbstractButton* button : main->findChildren<QAbstractButton*>())
        if (button->objectName().startsWith(QLatin1String("sidebarEntry_")) && button->text() == QLatin1String("Vendre"))
            sellTab = button;
    ASSERT_NE(sellTab, nullptr) << "no Sell entry";
    QTest::mouseClick(sellTab, Qt::LeftButton);
    SellProductsScreen* screen = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        screen = main->findChild<SellProductsScreen*>();
        return screen && screen->isVisible() && PosCatalogue::instance().products().size() == 2 && PosTaxes::instance().appliedTaxes() && !screen->state().isLoading();
    }));
    QCoreApplication::processEvents();

    // Two chickens and a rice: 5 500.
    PosProductGridView* grid = screen->catalogue()->grid();
    clickTile(grid, QStringLiteral("P-1"));
    clickTile(grid, QStringLiteral("P-2"));
    clickTile(grid, QStringLiteral("P-1"));
    QCoreApplication::processEvents();
    click("sellButton");
    ASSERT_TRUE(waitUntil([&] { return find<PaymentDialog>("paymentDialog") || root->navigator().findChild<PaymentDialog*>(); }));
    QCoreApplication::processEvents();
    click("paymentCash");

    // The backend has the sale: by then its row is in the file, and the request is that row.
    ASSERT_TRUE(waitUntil([&] { return requestCount(*backend, "POST", kCreate) == 1; }));
    const QString queueFile = QDir(localData.path()).filePath(QStringLiteral("Tessaly/Merchant/databases/")
                                                               + QString::fromLatin1(OfflineSalesQueueRepository::fileName));
    const std::vector<Json> queued = rowsOnDisk(queueFile);
    ASSERT_EQ(queued.size(), 1u);
    const Json& row = queued.front();
    const Json sent = lastRequestTo(*backend, "POST", kCreate).json();
    const std::string salesId = row["transaction"]["SalesId"].get<std::string>();
    const std::string reference = row["transaction"]["Reference"].get<std::string>();
    EXPECT_FALSE(salesId.empty());
    EXPECT_EQ(reference.size(), 8u);
    EXPECT_EQ(row["transaction"]["Amount"], 5500.0);
    EXPECT_EQ(row["transaction"]["SalesProducts"].size(), 2u);
    EXPECT_FALSE(row["transaction"].contains("Transactiondate"));
    EXPECT_EQ(sent["SalesId"], salesId);
    EXPECT_EQ(sent["IsOffline"], true);
    EXPECT_EQ(sent["Transactiondate"], row["createdAt"]);
    EXPECT_EQ(sent["Reference"], reference);

    // Confirmed: out of the queue and into today's sales.
    ASSERT_TRUE(waitUntil([&] { return rowsOnDisk(queueFile).empty(); }));
    std::vector<SaleHistoryModel> today;
    ASSERT_TRUE(waitUntil([&] {
        today = QCoro::waitFor(TodaySalesCache::readToday());
        return !today.empty();
    }));
    EXPECT_TRUE(QCoro::waitFor(LocalCacheStore::instance().read(StorageKeys::todaySalesCacheV1)).isValid());
    ASSERT_EQ(today.size(), 1u);
    EXPECT_EQ(today.front().reference.toStdString(), reference);

    // The ticket, with the offline reference as its number and the products' names.
    const QByteArray ticket = nextJob(printers.ticketDevice());
    EXPECT_TRUE(ticket.contains(QByteArray::fromStdString(reference))) << ticket.toStdString();
    EXPECT_TRUE(ticket.contains("Poulet")) << ticket.toStdString();
    EXPECT_TRUE(ticket.contains("Riz gras")) << ticket.toStdString();

    // The upload that the screen starts when it opens and the one the sale starts send it once.
    QTest::qWait(200);
    EXPECT_EQ(requestCount(*backend, "POST", kCreate), 1);
    EXPECT_TRUE(screen->state().cartManager()->activeCart().products().empty());
    saveScreenshots(*root, QStringLiteral("sale_main_road_after_sale"));

    // Neither the password nor the session's token reached a log line (the fixture checks every
    // secret again when the test ends), and every screen on the way was styled as written.
    EXPECT_FALSE(logs->contains(QString::fromLatin1(kPassword)));
    EXPECT_FALSE(logs->contains(QString::fromLatin1(kToken)));
    EXPECT_FALSE(logs->contains(QStringLiteral("Could not parse stylesheet")));
}
