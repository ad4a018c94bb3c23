// What a sale sends is what the seller was shown and took, through the real selling screen and
// the local test backend: the taxes the shop applies (a failed or late tax read holds the sale,
// never drops them), and the catalogue's latest prices, in the grid, the search and the cart.
#include "app/config/app_localizations.h"
#include "app/data/local_cache_store.h"
#include "app/data/writes/offline_sale_write.h"
#include "app/main/root_registry.h"
#include "app/presentation/components/pos_sell_product_tile.h"
#include "app/presentation/screens/selling/sell_catalogue_panel.h"
#include "app/presentation/screens/selling/sell_products_screen_state.h"
#include "app/data/offline_data_manager.h"
#include "app/data/writes/unsettled_write_checker.h"
#include "app/presentation/state/pos_cart_manager.h"
#include "app/presentation/state/connectivity_cubit.h"
#include "app/presentation/state/pos_catalogue.h"
#include "app/presentation/state/pos_offline_cash_sale_cubit.h"
#include "app/presentation/state/pos_taxes.h"
#include "app/utils/globals.h"
#include "support/recorded_requests.h"
#include "support/sale_answers.h"
#include "support/screenshots.h"
#include "support/sell_screen_fixture.h"
#include "support/wait_until.h"
#include "support/signed_in_edit.h"

#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

using rec::Json;
using namespace std::chrono_literals;

namespace {

const QString kApi = QStringLiteral("https://tg.merchant-backend.test/api/");
const QString kTaxes = kApi + QStringLiteral("BeneficiarysTaxes/GetBeneficiarysTaxes");
const QString kProducts = kApi + QStringLiteral("Products/GetAllProducts");
const QString kCreate = kApi + QStringLiteral("BeneficiaireTransaction/CreateTransaction");
const QString kProviders = QStringLiteral("https://hub.merchant-services.test/api/CreditLoaders/GetActiveProviderV2");

// The shop's 18 % and its fixed 500, and a tax it does not apply.
constexpr const char* kShopTaxes = R"([{"code":"TVA","isFixAmount":false,"taxeValue":18,"isApply":true},
                                      {"code":"TIMBRE","isFixAmount":true,"taxeValue":500,"isApply":true},
                                      {"code":"OLD","isFixAmount":true,"taxeValue":100,"isApply":false}])";

Json product(const char* id, const char* name, double price)
{
    return Json{{"productid", id},      {"name", name},           {"reference", std::string("REF-") + id},
                {"sellingprice", price}, {"productcategorycode", "PLATS"}, {"quantity", 40},
                {"isSellable", true},    {"isservice", false},     {"HasVariants", false}};
}

// An amount as the till writes it in either language: "12 300" gives "12 300 F CFA", its groups
// held by narrow no-break spaces and the label by a no-break space.
QString money(const char* figure)
{
    return QString::fromLatin1(figure).replace(QLatin1Char(' '), QChar(0x202F)) + QChar(0x00A0) + QStringLiteral("F\u00A0CFA");
}

} // namespace

class SoldAsShownTest : public SellScreenFixture {
protected:
    void SetUp() override
    {
        SellScreenFixture::SetUp();
        serveCatalogue(Json::array({product("P-1", "Poulet", 10000)}));
        backend->on("POST", kCreate).reply(200, recordedSaleAnswer(QStringLiteral("S-1"), QStringLiteral("SRV-1")));
    }

    // Opens the screen once its catalogue is shown and the start's tax read has ended.
    SellProductsScreen* open()
    {
        screen = openSellScreen([](SellProductsScreen& shown) {
            return !PosCatalogue::instance().products().empty() && !shown.state().isLoading() && !PosTaxes::instance().isReading();
        });
        return screen;
    }
    PosCartNotifier& cart() { return RootRegistry::of(main)->get<PosCartManager>().activeCart(); }
    // The grid or the strip, whichever the window shows.
    PosProductGridView* products()
    {
        PosProductGridView* grid = screen->catalogue()->grid();
        return grid->isVisible() ? grid : screen->catalogue()->strip();
    }
    // A tap on the product's tile.
    void tap(const QString& productId)
    {
        PosProductGridView* view = products();
        const ProductRows& rows = view->products().records();
        for (size_t row = 0; row < rows.size(); ++row) {
            if (rows[row].productId != productId)
                continue;
            const QRect rect = view->visualRect(view->model()->index(int(row), 0));
            QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, rect.topLeft() + QPoint(20, 20));
            QCoreApplication::processEvents();
            return;
        }
        ADD_FAILURE() << "no tile for " << productId.toStdString();
    }
    // The price the shown tile of the product carries.
    double tilePrice(const QString& productId)
    {
        for (const ProductModel& p : products()->products().records())
            if (p.productId == productId)
                return p.sellingPrice.toDouble();
        return -1;
    }
    const char* sellButton() { return shown("sellButton") ? "sellButton" : "sellButtonNarrow"; }
    QString label(const char* name)
    {
        auto* shownLabel = find<QLabel>(name);
        return shownLabel ? shownLabel->text() : QString();
    }
    void click(const char* name)
    {
        QAbstractButton* button = find(name);
        ASSERT_TRUE(button && button->isVisible()) << name;
        button->click();
        QCoreApplication::processEvents();
    }
    bool told(const QString& start)
    {
        return waitUntil([&] { return shownMessage(root->navigator()).startsWith(start); });
    }
    // Pays cash in the open payment dialog and gives the sale the backend received, once it has
    // left the queue of sales to upload.
    Json payCash()
    {
        const int before = requestCount(*backend, "POST", kCreate);
        click("paymentCash");
        EXPECT_TRUE(waitUntil([&] { return requestCount(*backend, "POST", kCreate) == before + 1; }));
        EXPECT_TRUE(waitUntil([&] { return RootRegistry::of(main)->get<PosOfflineCashSaleCubit>().state().empty(); }));
        return lastRequestTo(*backend, "POST", kCreate).json();
    }
    // The sale ended on the screen without anything sent.
    void expectNothingSent()
    {
        EXPECT_TRUE(waitUntil([&] { return !screen->state().paymentProgress().isSubmitting() && !screen->state().paymentProgress().isPaymentDialogOpen(); }));
        QCoreApplication::processEvents();
        EXPECT_EQ(requestCount(*backend, "POST", kCreate), 0);
        EXPECT_TRUE(RootRegistry::of(main)->get<PosOfflineCashSaleCubit>().state().empty()) << "nothing queued";
    }

    void TearDown() override
    {
        PosTaxes::freshFor = kFreshFor;
        SellScreenFixture::TearDown();
    }

    SellProductsScreen* screen = nullptr;
    const std::chrono::milliseconds kFreshFor = PosTaxes::freshFor;
};

// The tax read's connection closes at the start and again when the seller sells: no total is
// shown, nothing is sold, and the seller is told so and offered to read again. Read late, the
// taxes come, and the sale goes on at the taxed total with the shop's codes.
TEST_F(SoldAsShownTest, ASaleWaitsForItsTaxesAndGoesWithThem)
{
    backend->on("GET", kTaxes).closeWithoutAnswer();
    open();
    ASSERT_FALSE(PosTaxes::instance().appliedTaxes());
    tap(QStringLiteral("P-1"));
    ASSERT_EQ(cart().products().size(), 1u);
    const bool wide = shown("sellButton");
    EXPECT_EQ(label(wide ? "taxesValue" : "narrowTaxesValue"), "non lues");
    EXPECT_EQ(label(wide ? "totalValue" : "totalTtcValue"), QStringLiteral("—"));
    saveScreenshots(*root, QStringLiteral("sold_as_shown_taxes_unknown"));

    backend->on("GET", kTaxes).closeWithoutAnswer().after(300ms);
    click(sellButton());
    EXPECT_TRUE(told(QStringLiteral("Lecture des taxes en cours")));
    EXPECT_EQ(find(sellButton())->text(), QStringLiteral("Lecture des taxes…"));
    EXPECT_FALSE(shown("paymentDialog"));
    ASSERT_TRUE(waitUntil([&] { return shown("taxesNotReadDialog"); }));
    EXPECT_TRUE(told(QStringLiteral("Les taxes n'ont pas pu être lues")));
    saveScreenshots(*root, QStringLiteral("sold_as_shown_taxes_not_read"));
    expectNothingSent();

    backend->on("GET", kTaxes).reply(200, kShopTaxes).after(400ms);
    click("taxesReadAgain");
    ASSERT_TRUE(waitUntil([&] { return shown("paymentDialog"); }));
    // 10 000 + 18 % + 500.
    EXPECT_TRUE(label("paymentTotal").endsWith(money("12 300"))) << label("paymentTotal").toStdString();
    const Json sent = payCash();
    EXPECT_EQ(sent["Amount"], 12300.0);
    EXPECT_EQ(sent["TaxeCodes"], Json::array({"TVA", "TIMBRE"}));
}

// The taxes known when the seller pressed Sell (the list kept from the last session) change
// while the payment dialog is open: the dialog closes, that sale is not sent, the cart shows the
// new total, and the sale the seller confirms again goes out with the new amounts and codes.
TEST_F(SoldAsShownTest, TaxesThatChangeAfterTheTotalWasShownStopTheSale)
{
    ASSERT_TRUE(QCoro::waitFor(LocalCacheStore::instance().write(
        QString::fromLatin1(PosTaxes::cacheKey), QStringLiteral(R"([{"code":"TVA","isFixAmount":false,"taxeValue":18,"isApply":true}])"))));
    backend->on("GET", kTaxes).reply(200, kShopTaxes).holdUntilReleased();
    screen = openSellScreen([](SellProductsScreen& shown) {
        return !PosCatalogue::instance().products().empty() && !shown.state().isLoading() && PosTaxes::instance().appliedTaxes();
    });
    ASSERT_TRUE(PosTaxes::instance().isReading());
    tap(QStringLiteral("P-1"));
    click(sellButton());
    ASSERT_TRUE(waitUntil([&] { return shown("paymentDialog"); }));
    EXPECT_TRUE(label("paymentTotal").endsWith(money("11 800"))) << label("paymentTotal").toStdString();

    ASSERT_TRUE(waitUntil([&] { return requestCount(*backend, "GET", kTaxes) == 1; }));
    backend->releaseHeld(); // the late read adds the fixed 500: the open dialog no longer stands for the total
    EXPECT_TRUE(waitUntil([&] { return !shown("paymentDialog"); }));
    EXPECT_TRUE(told(QStringLiteral("Le total a changé")));
    EXPECT_TRUE(shownMessage(root->navigator()).contains(money("12 300"))) << shownMessage(root->navigator()).toStdString();
    expectNothingSent();
    EXPECT_EQ(cart().products().size(), 1u);
    EXPECT_EQ(label(shown("sellButton") ? "totalValue" : "totalTtcValue"), money("12 300"));
    EXPECT_EQ(label(shown("sellButton") ? "taxesValue" : "narrowTaxesValue"), money("2 300"));
    saveScreenshots(*root, QStringLiteral("sold_as_shown_total_changed"));

    click(sellButton());
    ASSERT_TRUE(waitUntil([&] { return shown("paymentDialog"); }));
    const Json sent = payCash();
    EXPECT_EQ(sent["Amount"], 12300.0);
    EXPECT_EQ(sent["TaxeCodes"], Json::array({"TVA", "TIMBRE"}));

    // The English till writes the taxes and the total the same way, not "12,300".
    AppLocalizations::setActiveLanguage(QStringLiteral("en"));
    tap(QStringLiteral("P-1"));
    EXPECT_EQ(label(shown("sellButton") ? "taxesValue" : "narrowTaxesValue"), money("2 300"));
    EXPECT_EQ(label(shown("sellButton") ? "totalValue" : "totalTtcValue"), money("12 300"));
}

// The catalogue, tax and operator reads that failed at the start are read again once the backend
// answers again, without a sale or a refresh to ask for them.
TEST_F(SoldAsShownTest, TheReadsThatFailedAreReadAgainWhenTheBackendAnswers)
{
    editSignedIn([&](ResultModel& record) { record.canCashIn = true; });
    backend->on("GET", kProducts).closeWithoutAnswer();
    backend->on("GET", kTaxes).closeWithoutAnswer();
    backend->on("GET", kProviders).closeWithoutAnswer();
    screen = openSellScreen([](SellProductsScreen&) {
        return PosTaxes::instance().lastReadFailed() && !PosTaxes::instance().isReading();
    });
    ASSERT_FALSE(PosTaxes::instance().appliedTaxes());
    ASSERT_TRUE(waitUntil([&] { return requestCount(*backend, "GET", kProducts) >= 1 && !screen->state().isLoading(); }));
    ASSERT_TRUE(PosCatalogue::instance().products().empty());
    ASSERT_TRUE(waitUntil([&] { return requestCount(*backend, "GET", kProviders) >= 1 && !screen->state().paymentProgress().activeProviders(); }));

    serveCatalogue(Json::array({product("P-1", "Poulet", 10000)}));
    backend->on("GET", kTaxes).reply(200, kShopTaxes);
    backend->on("GET", kProviders)
        .reply(200, R"([{"name":"Flooz","serviceProviderId":7,"countryCode":"TG","otpLength":0,"otpRequired":false}])");
    // The network drops and comes back: the backend answers again.
    auto& connectivity = RootRegistry::of(main)->get<ConnectivityCubit>();
    network.setOnline(false);
    ASSERT_TRUE(waitUntil([&] { return !connectivity.state(); }));
    network.setOnline(true);
    EXPECT_TRUE(waitUntil([] { return PosTaxes::instance().appliedTaxes().has_value(); }));
    EXPECT_EQ(TaxModel::codesOf(*PosTaxes::instance().appliedTaxes()), (QStringList{"TVA", "TIMBRE"}));
    EXPECT_TRUE(waitUntil([&] { return screen->state().paymentProgress().activeProviders() && screen->state().paymentProgress().activeProviders()->size() == 1u; }));
    EXPECT_TRUE(waitUntil([] { return PosCatalogue::instance().products().size() == 1u; }));
    EXPECT_TRUE(waitUntil([&] { return tilePrice(QStringLiteral("P-1")) == 10000; })) << "the grid shows it";
}

// A refresh that changes a price reaches the grid at once: a tap adds the product at the price
// the search shows, and the sale goes out at it.
TEST_F(SoldAsShownTest, AfterARefreshTheGridSellsAtTheSearchsPrice)
{
    serveCatalogue(Json::array({product("P-1", "Poulet", 2300), product("P-2", "Riz gras", 1500)}));
    open();
    ASSERT_EQ(tilePrice("P-1"), 2300);

    serveCatalogue(Json::array({product("P-1", "Poulet", 2500), product("P-2", "Riz gras", 1500)}));
    click("sellRefreshButton");
    ASSERT_TRUE(waitUntil([&] { return !screen->state().isRefreshing() && PosCatalogue::instance().products()[0].sellingPrice.toDouble() == 2500; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(tilePrice("P-1"), 2500) << "the grid shows the new read";
    find<QLineEdit>("productSearchField")->setText(QStringLiteral("poulet"));
    QCoreApplication::processEvents();
    ASSERT_EQ(screen->state().catalogueView().productSearchResults().size(), 1u);
    EXPECT_EQ(screen->state().catalogueView().productSearchResults()[0].sellingPrice.toDouble(), 2500);
    find<QLineEdit>("productSearchField")->clear();
    QCoreApplication::processEvents();

    tap(QStringLiteral("P-1"));
    ASSERT_EQ(cart().products().size(), 1u);
    EXPECT_EQ(cart().products()[0].productAmount, 2500);
    click(sellButton());
    ASSERT_TRUE(waitUntil([&] { return shown("paymentDialog"); }));
    const Json sent = payCash();
    ASSERT_EQ(sent["SalesProducts"].size(), 1u);
    EXPECT_EQ(sent["SalesProducts"][0]["ProductAmount"], 2500.0);
    EXPECT_EQ(sent["Amount"], 2500.0);
}

// At the start the grid shows the saved copy and a product is put in the cart at its price; the
// fresh catalogue then says otherwise: the grid and the cart take the new price, except for a
// line whose price the seller set, and the sale goes out at the fresh prices.
TEST_F(SoldAsShownTest, TheCartFollowsTheFreshCatalogueAfterTheSavedCopy)
{
    QCoro::waitFor(OfflineDataManager().saveProducts(std::vector<ProductModel>{
        ProductModel::fromMap(product("P-1", "Poulet", 2300)), ProductModel::fromMap(product("P-2", "Riz gras", 1500))}));
    serveCatalogue(Json::array({product("P-1", "Poulet", 2500), product("P-2", "Riz gras", 1600)}));
    backend->on("GET", kProducts)
        .reply(200, rec::dumpUtf8(Json::array({product("P-1", "Poulet", 2500), product("P-2", "Riz gras", 1600)})))
        .holdUntilReleased();
    screen = openSellScreen([](SellProductsScreen& shown) { return PosCatalogue::instance().products().size() == 2 && !shown.state().isLoading(); });
    ASSERT_EQ(tilePrice("P-1"), 2300) << "the saved copy";
    tap(QStringLiteral("P-1"));
    tap(QStringLiteral("P-2"));
    ASSERT_EQ(cart().products().size(), 2u);
    cart().updateProductPrice(1, 1400); // the seller's own price for the rice

    ASSERT_TRUE(waitUntil([&] { return requestCount(*backend, "GET", kProducts) == 1; }));
    backend->releaseHeld();
    ASSERT_TRUE(waitUntil([] { return PosCatalogue::instance().products()[0].sellingPrice.toDouble() == 2500; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(tilePrice("P-1"), 2500);
    EXPECT_EQ(cart().products()[0].productAmount, 2500) << "the cart follows the new price";
    EXPECT_EQ(cart().products()[1].productAmount, 1400) << "a price the seller set stays";
    EXPECT_EQ(label(shown("sellButton") ? "totalValue" : "totalTtcValue"), money("3 900"));

    click(sellButton());
    ASSERT_TRUE(waitUntil([&] { return shown("paymentDialog"); }));
    const Json sent = payCash();
    ASSERT_EQ(sent["SalesProducts"].size(), 2u);
    EXPECT_EQ(sent["SalesProducts"][0]["ProductAmount"], 2500.0);
    EXPECT_EQ(sent["SalesProducts"][1]["ProductAmount"], 1400.0);
    EXPECT_EQ(sent["Amount"], 3900.0);
}

// The shop's taxes change on the backend after the payment dialog showed the total (18 % and 500
// become 20 % and 700): read again before the sale leaves, they stop it with the new total; the
// sale confirmed again goes out at the total then shown, with the shop's codes.
TEST_F(SoldAsShownTest, TheTaxesAreReadAgainBeforeTheSaleLeaves)
{
    PosTaxes::freshFor = 0ms; // every sale reads them: the last read is always older
    backend->on("GET", kTaxes).reply(200, kShopTaxes);
    open();
    tap(QStringLiteral("P-1"));
    click(sellButton());
    ASSERT_TRUE(waitUntil([&] { return shown("paymentDialog") && !PosTaxes::instance().isReading(); }));
    EXPECT_TRUE(label("paymentTotal").endsWith(money("12 300"))) << label("paymentTotal").toStdString();

    backend->on("GET", kTaxes).reply(200, R"([{"code":"TVA","isFixAmount":false,"taxeValue":20,"isApply":true},
                                             {"code":"TIMBRE","isFixAmount":true,"taxeValue":700,"isApply":true}])");
    const int reads = requestCount(*backend, "GET", kTaxes);
    click("paymentCash");
    EXPECT_TRUE(told(QStringLiteral("Le total a changé")));
    EXPECT_TRUE(shownMessage(root->navigator()).contains(money("12 700"))) << shownMessage(root->navigator()).toStdString();
    EXPECT_EQ(requestCount(*backend, "GET", kTaxes), reads + 1);
    expectNothingSent();
    EXPECT_EQ(label(shown("sellButton") ? "totalValue" : "totalTtcValue"), money("12 700"));

    click(sellButton());
    ASSERT_TRUE(waitUntil([&] { return shown("paymentDialog") && !PosTaxes::instance().isReading(); }));
    EXPECT_TRUE(label("paymentTotal").endsWith(money("12 700"))) << label("paymentTotal").toStdString();
    const Json sent = payCash();
    EXPECT_EQ(sent["Amount"], 12700.0);
    EXPECT_EQ(sent["TaxeCodes"], Json::array({"TVA", "TIMBRE"}));
}

// A price changes on the backend while the payment dialog is open and the catalogue is read
// again (another screen edited the product): the cart follows, the dialog closes with the new
// total, and the sale then goes out at it.
TEST_F(SoldAsShownTest, APriceChangeClosesTheOpenPaymentDialogWithTheNewTotal)
{
    open();
    tap(QStringLiteral("P-1"));
    click(sellButton());
    ASSERT_TRUE(waitUntil([&] { return shown("paymentDialog"); }));
    EXPECT_TRUE(label("paymentTotal").endsWith(money("10 000"))) << label("paymentTotal").toStdString();

    serveCatalogue(Json::array({product("P-1", "Poulet", 11000)}));
    (void)QCoro::waitFor(PosCatalogue::instance().read());
    EXPECT_TRUE(waitUntil([&] { return !shown("paymentDialog"); }));
    EXPECT_TRUE(told(QStringLiteral("Le total a changé")));
    EXPECT_TRUE(shownMessage(root->navigator()).contains(money("11 000"))) << shownMessage(root->navigator()).toStdString();
    expectNothingSent();
    saveScreenshots(*root, QStringLiteral("sold_as_shown_dialog_closed_for_a_price"));

    click(sellButton());
    ASSERT_TRUE(waitUntil([&] { return shown("paymentDialog"); }));
    const Json sent = payCash();
    EXPECT_EQ(sent["Amount"], 11000.0);
    EXPECT_EQ(sent["SalesProducts"][0]["ProductAmount"], 11000.0);
}

// The backend records the uploaded cash sale at another total than the one shown (its taxes
// moved between the sale and its upload): the seller is told at once, with what is left to pay,
// and offered to take the remainder.
TEST_F(SoldAsShownTest, ARecordedTotalOtherThanTheOneShownIsToldWithItsRemainder)
{
    Json detail = {{"saleId", "S-1"}, {"reference", "SRV-1"}, {"totalAmount", 12544}, {"totalPaid", 12300},
                   {"remainingAmount", 244}, {"isFullyPaid", false}};
    Json answer = Json::parse(recordedSaleAnswer(QStringLiteral("S-1"), QStringLiteral("SRV-1")).toStdString());
    answer["resteTransaction"] = 244;
    answer["saleHistoryDetail"] = detail;
    backend->on("POST", kCreate).reply(200, rec::dumpUtf8(answer));
    backend->on("GET", kApi + "TransactionsDays/GetSaleTransaction/S-1").reply(200, rec::dumpUtf8(detail));
    backend->on("GET", kTaxes).reply(200, kShopTaxes);
    open();
    tap(QStringLiteral("P-1"));
    click(sellButton());
    ASSERT_TRUE(waitUntil([&] { return shown("paymentDialog"); }));
    (void)payCash();
    EXPECT_TRUE(told(QStringLiteral("La vente a été enregistrée à ") + money("12 544") + QStringLiteral(" au lieu de ") + money("12 300")));
    EXPECT_TRUE(shownMessage(root->navigator()).endsWith(QStringLiteral("il reste ") + money("244") + QStringLiteral(" à payer.")))
        << shownMessage(root->navigator()).toStdString();
    EXPECT_TRUE(waitUntil([&] { return shown("multiPaymentDialog"); })) << "the remainder is offered";
    saveScreenshots(*root, QStringLiteral("sold_as_shown_recorded_total_differs"));
}

// A queued cash sale's upload loses its answer and the backend, slow to commit, shows the sale
// only after the till was restarted, recorded at a total other than the one shown: once the
// record's look-up finds it, the seller is told and offered the remainder, not left with the
// sale's success alone.
TEST_F(SoldAsShownTest, AQueuedSaleFoundAfterARestartAtAnotherTotalIsToldWithItsRemainder)
{
    backend->on("GET", kTaxes).reply(200, kShopTaxes);
    // The sale as the backend holds it once it shows it: at 12 544, 12 300 paid.
    auto held = std::make_shared<Json>();
    auto shows = std::make_shared<bool>(false);
    backend->on("POST", kCreate).answerWith([held](const RecordedRequest& request) {
        const Json body = request.json();
        *held = Json{{"saleId", body.value("SalesId", "")}, {"reference", body.value("Reference", "")},
                     {"referenceTicket", body.value("Referenceticket", "")}, {"date", rec::toStd(QDateTime::currentDateTime().toString(Qt::ISODate))},
                     {"totalAmount", 12544}, {"totalPaid", 12300}, {"remainingAmount", 244}, {"isFullyPaid", false},
                     {"statusCode", "01"}};
        return Route().closeWithoutAnswer();
    });
    backend->onAnyBelow("GET", kApi + "TransactionsDays/GetSaleTransaction").answerWith([held, shows](const RecordedRequest&) {
        return *shows ? Route().reply(200, rec::dumpUtf8(*held)) : Route().reply(404, "");
    });
    backend->onAnyBelow("GET", kApi + "BeneficiaireTransaction/SearchSaleByReference").reply(404, "");
    backend->on("POST", kApi + "TransactionsDays/GetSalesReport").reply(200, R"({"sales":[]})");
    open();
    tap(QStringLiteral("P-1"));
    click(sellButton());
    ASSERT_TRUE(waitUntil([&] { return shown("paymentDialog"); }));
    click("paymentCash");
    const auto heldUpload = [] {
        for (const UnsettledWrite& write : UnsettledWrites::instance().all())
            if (write.kind == QLatin1String(OfflineSaleWrite::kind) && !write.inFlight)
                return std::optional<qint64>(write.id);
        return std::optional<qint64>();
    };
    ASSERT_TRUE(waitUntil([&] { return heldUpload().has_value(); })) << "the upload's answer is lost: held";
    EXPECT_FALSE(RootRegistry::of(main)->get<PosOfflineCashSaleCubit>().state().empty()) << "still queued";

    // A restart; the backend now shows the sale, and the record's look-up finds it.
    root.reset();
    *shows = true;
    open();
    ASSERT_TRUE(heldUpload());
    QCoro::waitFor(UnsettledWriteChecker::instance().checkNow(*heldUpload()));
    EXPECT_TRUE(told(QStringLiteral("La vente a été enregistrée à ") + money("12 544") + QStringLiteral(" au lieu de ") + money("12 300")));
    EXPECT_TRUE(shownMessage(root->navigator()).endsWith(QStringLiteral("il reste ") + money("244") + QStringLiteral(" à payer.")))
        << shownMessage(root->navigator()).toStdString();
    EXPECT_TRUE(waitUntil([&] { return shown("multiPaymentDialog"); })) << "the remainder is offered";
    EXPECT_TRUE(waitUntil([&] { return RootRegistry::of(main)->get<PosOfflineCashSaleCubit>().state().empty(); }));
    EXPECT_EQ(requestCount(*backend, "POST", kCreate), 1);
}
