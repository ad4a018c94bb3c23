/*
 * Checks that scanned barcodes end up as cart lines on the selling screen. The first two tests
 * call the matching and key-mapping functions directly. The others open a whole main screen on a
 * simulated backend with four products, then type keys as a keyboard scanner would or send calls
 * through a terminal channel. Bursts are timed by a manual clock which the fixture hands to the
 * screen, so idle limits can be tested to the millisecond. The product list, the device type and
 * the tab factory are global, so SetUp must prepare them before open() and TearDown clears them
 * once the window has gone.
 */
#include "app/presentation/screens/home_tabs/pos/sell_barcode_input.h"
#include "app/presentation/screens/home_tabs/pos/sell_products_screen.h"
#include "app/presentation/screens/home_tabs/pos/sell_products_screen_state.h"

#include "app/main/root_registry.h"
#include "app/presentation/components/snack_bar.h"
#include "app/presentation/navigation/message_host.h"
#include "app/presentation/navigation/navigator.h"
#include "app/presentation/screens/main_screen/main_screen.h"
#include "app/presentation/screens/main_screen/tab_screens.h"
#include "app/presentation/state/pos_cart_manager.h"
#include "app/services/display/customer_display_service.h"
#include "app/services/scanner/barcode_matching.h"
#include "app/services/scanner/barcode_scanner_presence_service.h"
#include "app/utils/globals.h"
#include "platform/terminal_channel.h"
#include "support/app_root.h"
#include "support/backend_fixture.h"
#include "support/fixtures.h"
#include "support/manual_clock.h"
#include "support/wait_until.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

const QString kApi = QStringLiteral("https://tg.merchant-backend.test/api/");

// Reads a complete product record from the fixture file and overwrites the fields these tests
// depend on; whatever else the record holds keeps the file's value.
rec::Json productMap(const QString& id, const QString& reference, double selling = 1000, double discount = 0)
{
    rec::Json map = rec::parse(readFixture(QStringLiteral("pos/product.json")));
    map["productid"] = id.toStdString();
    map["name"] = ("Produit " + id).toStdString();
    map["reference"] = reference.toStdString();
    map["productcategorycode"] = "FRUITS";
    map["sellingprice"] = selling;
    map["discountPrice"] = discount;
    map["HasVariants"] = false;
    map["ContainerProductId"] = nullptr;
    map["imageUrl"] = nullptr;
    return map;
}

ProductModel product(const QString& id, const QString& reference)
{
    return ProductModel::fromMap(productMap(id, reference));
}

} // namespace

// ---- matching ---------------------------------------------------------------------------------

TEST(BarcodeMatching, TheFirstPassThatFindsAProductWins)
{
    // The order matters: CC33 and 33 come before FT33, so a pass that compared digits alone would
    // return CC for the code FT33 if it ran first. The blank reference of EMPTY must not be found
    // by the blank codes below, although both trim to nothing.
    const std::vector<ProductModel> catalogue = {
        product("CC", "CC33"),       product("THIRTY", "33"),          product("FT", "FT33"),
        product("UPC", "123456789012"), product("EAN", "0987654321098"), product("ABC", "abc-123"),
        product("DASH", "123-456-789"), product("EMPTY", "  "),
    };
    struct Case {
        const char* code;
        const char* found; // product id, or "" for none
    };
    // The last code has 11 digits. A leading zero makes it 012345678901, which still differs from
    // 123456789012, so a reference that merely begins with the code does not count as found.
    const Case cases[] = {
        {"FT33", "FT"},                 // not CC33 nor 33, listed earlier with the same digits
        {"ft33 ", "FT"},
        {"FT34", ""},
        {"0123456789012", "UPC"},       // EAN-13 of a UPC-A reference
        {"987654321098", "EAN"},        // UPC-A of an EAN-13 reference
        {" ABC-123 ", "ABC"},
        {"ABC123", "ABC"},              // separators dropped, letters kept
        {"123456789", "DASH"},
        {"123.456/789", "DASH"},
        {"", ""},
        {"   ", ""},
        {"12345678901", ""},
    };
    for (const Case& c : cases) {
        const std::optional<ProductModel> found = BarcodeMatching::findProduct(catalogue, QString::fromUtf8(c.code));
        // A missing product becomes a null QString, which Qt treats as equal to the empty expected
        // id, so one comparison covers both found and not found.
        EXPECT_EQ(found ? found->productId : QString(), QString::fromUtf8(c.found)) << c.code;
    }
}

TEST(BarcodeMatching, AcceptanceAndKeyMap)
{
    // The length is judged after trimming: " 123 " leaves three characters and is refused, while a
    // blank inside "12 34" is accepted. The underscore is refused even though that text is long
    // enough.
    EXPECT_TRUE(SellBarcodeInput::_isLikelyBarcode(QStringLiteral(" AB-12 ")));
    EXPECT_TRUE(SellBarcodeInput::_isLikelyBarcode(QStringLiteral("12 34")));
    EXPECT_FALSE(SellBarcodeInput::_isLikelyBarcode(QStringLiteral(" 123 ")));
    EXPECT_FALSE(SellBarcodeInput::_isLikelyBarcode(QStringLiteral("12_34")));
    // An empty string means that the key adds no character. The keypad modifier keeps the digit 7
    // but turns minus and period into nothing.
    EXPECT_EQ(SellBarcodeInput::_scanKeyMap(Qt::Key_7, Qt::KeypadModifier), "7");
    EXPECT_EQ(SellBarcodeInput::_scanKeyMap(Qt::Key_Q, Qt::ShiftModifier), "Q");
    EXPECT_EQ(SellBarcodeInput::_scanKeyMap(Qt::Key_Minus, Qt::KeypadModifier), "");
    EXPECT_EQ(SellBarcodeInput::_scanKeyMap(Qt::Key_Period, Qt::KeypadModifier), "");
    EXPECT_EQ(SellBarcodeInput::_scanKeyMap(Qt::Key_Slash, Qt::NoModifier), "/");
    EXPECT_EQ(SellBarcodeInput::_scanKeyMap(Qt::Key_Shift, Qt::ShiftModifier), "");
    EXPECT_EQ(SellBarcodeInput::_scanKeyMap(Qt::Key_Underscore, Qt::NoModifier), "");
}

// ---- the selling screen -----------------------------------------------------------------------

// A terminal channel that answers every call and records it.
class RecordingTerminalChannel final : public platform::TerminalChannel {
public:
    QStringList calls;
    // Contains no co_await, so the call is recorded and answered without waiting for anything.
    QCoro::Task<Value> invokeMethod(QString method, Value) override
    {
        calls << method;
        co_return Value();
    }
};

class SellScanningTest : public BackendTest {
protected:
    void SetUp() override
    {
        BackendTest::SetUp();
        signIn();
        currentAuth->isAutomaticCashRegister = true;
        // open() waits for this global list to reach four entries, so products left in it would
        // spoil that wait.
        posProducts.clear();
        backend->on("GET", kApi + "setting/GetAllSettings").reply(200, "[]");
        rec::Json list = rec::Json::array({productMap("P-CC", "CC33"), productMap("P-FT", "FT33"),
                                           productMap("P-EAN", "123456789012", 2000, 1500), productMap("P-AB", "AB-12")});
        backend->on("GET", kApi + "Products/GetAllProducts").reply(200, rec::dumpUtf8(list));
        backend->on("GET", kApi + "Category/GetAllCategory").reply(200, "[]");
        backend->on("GET", kApi + "Packages/GetAllPackages").reply(200, "[]");
        backend->on("GET", kApi + "ServicePackages/GetAllServicePackages").reply(200, "[]");
        backend->on("GET", kApi + "BeneficiarysTaxes/GetBeneficiarysTaxes").reply(200, "[]");
        // The lambda captures the fixture, so that the screen gets the clock the test advances.
        TabScreens::factory(TabScreen::sellProducts) = [this] { return new SellProductsScreen(clock); };
    }
    void TearDown() override
    {
        // The window is destroyed first, while the factory, the globals and the terminal channel
        // used by its screens are still in place.
        root.reset();
        // The factory holds a pointer to this fixture, which does not outlive the test; a later
        // test opening the tab would otherwise call through a dangling pointer.
        TabScreens::factory(TabScreen::sellProducts) = nullptr;
        QCoro::waitFor(CustomerDisplayService::instance().clearConfig());
        posProducts.clear();
        currentDeviceType = DeviceType::generic;
        platform::setTerminalChannel(nullptr);
        BackendTest::TearDown();
    }

    // Opens the POS main screen and returns its selling tab once keys can be typed. It must run
    // before cart(), lines() or shownMessage(), which go through main or root.
    SellProductsScreen* open()
    {
        root = makeAppRoot(network);
        main = new MainScreen(BeneficiaryType::pos);
        root->navigator().pushAndRemoveAll(main);
        screen = main->findChild<SellProductsScreen*>();
        EXPECT_NE(screen, nullptr);
        // A scan typed before the four products are loaded would find nothing, so both the list
        // and the loading flag are awaited.
        EXPECT_TRUE(waitUntil([&] { return posProducts.size() == 4 && !screen->state()._isLoading; }));
        QCoreApplication::processEvents();
        // Scans are not read in an inactive window, as a test below checks, so activation is
        // awaited too.
        root->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(root.get()));
        // With a focused field, type() would send its keys there. Clearing the focus makes them go
        // to the window, where the screen reads them as a scan.
        if (QWidget* focused = QApplication::focusWidget())
            focused->clearFocus();
        return screen;
    }
    PosCartManager& cart() { return RootRegistry::of(main)->get<PosCartManager>(); }
    std::vector<std::pair<QString, double>> lines()
    {
        std::vector<std::pair<QString, double>> out;
        for (const SaleProduct& line : cart().activeCart().products())
            out.emplace_back(line.productId, line.quantity.toDouble());
        return out;
    }
    // Keys as a scanner types them: to the focused widget, else to the window.
    static void type(const QString& keys)
    {
        // The focus is looked up on every call, because the tests move it between bursts.
        QWidget* focused = QApplication::focusWidget();
        QTest::keyClicks(focused ? focused : QApplication::activeWindow(), keys);
    }
    static void press(Qt::Key key)
    {
        QWidget* focused = QApplication::focusWidget();
        QTest::keyClick(focused ? focused : QApplication::activeWindow(), key);
    }
    QString shownMessage()
    {
        // With no message on screen, or one of another type, the cast gives null and the result is
        // an empty string.
        auto* bar = qobject_cast<SnackBarMessage*>(root->navigator().messages().current());
        return bar ? bar->text() : QString();
    }

    // The network and the clock are declared before root, so they are destroyed after it.
    SimulatedNetwork network;
    ManualClock clock;
    std::unique_ptr<MyApp> root;
    MainScreen* main = nullptr;
    SellProductsScreen* screen = nullptr;
};

TEST_F(SellScanningTest, BurstsEndAtEnterOrAfterTheIdleTime)
{
    open();
    QStringList codes;
    // A second reader listens beside the screen's own. Its codes show the exact text delivered,
    // while lines() shows what the screen made of the same keys.
    SellBarcodeInput reader(screen, clock, [&](const QString& code) { codes << code; });

    type("0123456789012");
    EXPECT_TRUE(codes.isEmpty());
    press(Qt::Key_Return);
    EXPECT_EQ(codes, QStringList{"0123456789012"});
    EXPECT_EQ(lines(), (std::vector<std::pair<QString, double>>{{"P-EAN", 1}})); // the screen's own reader
    // The idle time passes after Enter has already ended the burst; the code must not be delivered
    // a second time.
    clock.advance(200ms);
    EXPECT_EQ(codes.size(), 1);

    codes.clear();
    // Every character restarts a wait of 140 ms. The pause of 100 ms keeps the burst whole, and
    // the next 139 ms count from the last digit, so it ends with the final millisecond.
    type("01234567");
    clock.advance(100ms);
    type("89012");
    clock.advance(139ms);
    EXPECT_TRUE(codes.isEmpty());
    clock.advance(1ms);
    EXPECT_EQ(codes, QStringList{"0123456789012"});
    EXPECT_EQ(lines(), (std::vector<std::pair<QString, double>>{{"P-EAN", 2}}));

    // Letters as capitals; a Shift mid-burst neither breaks it nor restarts the wait.
    codes.clear();
    // The last character lands at 100 ms, so the burst is due at 240 ms: 100 ms, a Shift, then 40
    // ms. Had the Shift restarted the wait, only 40 ms of it would have passed.
    type("ab");
    clock.advance(100ms);
    press(Qt::Key_Shift);
    type("-12");
    clock.advance(100ms);
    press(Qt::Key_Shift);
    clock.advance(40ms);
    EXPECT_EQ(codes, QStringList{"AB-12"});

    // Three characters are dropped, four go; a blank around the code is trimmed.
    codes.clear();
    type("123");
    press(Qt::Key_Enter);
    // Two ending keys follow this burst and then a full second, yet the code arrives once.
    type(" 1234 ");
    press(Qt::Key_Tab);
    press(Qt::Key_Return);
    clock.advance(1s);
    EXPECT_EQ(codes, QStringList{"1234"});
    EXPECT_EQ(shownMessage(), "Produit non trouve : 1234");
    // The log gives the length of a scan, 13 for the first code, and not its text, although the
    // message on screen does show an unknown code.
    EXPECT_FALSE(logs->contains("0123456789012"));
    EXPECT_FALSE(logs->contains("1234 "));
    EXPECT_TRUE(logs->contains("Barcode scanned: 13 characters"));
}

TEST_F(SellScanningTest, NothingIsReadOrReportedUnlessTheSellingScreenHasTheKeys)
{
    open();
    QStringList codes;
    SellBarcodeInput reader(screen, clock, [&](const QString& code) { codes << code; });
    auto& presence = BarcodeScannerPresenceService::instance();
    // Shows first that the reader works, since the empty results below would prove nothing
    // otherwise. It also sets the activity time that must not change from here on.
    type("9999999");
    press(Qt::Key_Return);
    ASSERT_EQ(codes.size(), 1);
    codes.clear();
    const auto lastActivity = presence.lastScannerActivity();
    ASSERT_TRUE(lastActivity);

    // The extra second lets a burst that was wrongly kept run out and show itself. Clearing the
    // codes stops one failure from being reported again in the next situation.
    auto tryBurst = [&](const char* situation) {
        type("88888888");
        press(Qt::Key_Return);
        clock.advance(1s);
        EXPECT_TRUE(codes.isEmpty()) << situation;
        EXPECT_EQ(presence.lastScannerActivity(), lastActivity) << situation;
        codes.clear();
    };

    auto* search = screen->findChild<QLineEdit*>(QStringLiteral("productSearchField"));
    search->setFocus();
    tryBurst("search field");
    // The digits went into the field as ordinary typing and stay there, because they match no
    // product.
    EXPECT_EQ(search->text(), "88888888");
    search->clear();
    search->clearFocus();

    auto* dialog = new QWidget;
    // A plain QWidget accepts no focus by default; with this policy the dialog can take the keys.
    dialog->setFocusPolicy(Qt::StrongFocus);
    auto route = root->navigator().showModal(dialog, RouteKind::dialog);
    QCoreApplication::processEvents();
    tryBurst("dialog");
    root->navigator().popRoute(dialog);
    QCoreApplication::processEvents();

    const int sellTab = main->selectedIndex();
    main->selectTab(sellTab == 0 ? 1 : 0);
    QCoreApplication::processEvents();
    tryBurst("other tab");
    main->selectTab(sellTab);
    QCoreApplication::processEvents();

    QWidget other;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    tryBurst("inactive window");
    // The cart is empty after the whole test: the first code matches no product and the four
    // bursts were not read.
    EXPECT_TRUE(lines().empty());
}

TEST_F(SellScanningTest, ScansInTheSearchFieldAndTheSameProductTwiceMakeOneLine)
{
    open();
    auto* search = screen->findChild<QLineEdit*>(QStringLiteral("productSearchField"));
    search->setFocus();
    // The keys go straight to the field here. Blanks and small letters must not prevent a match
    // with FT33.
    QTest::keyClicks(search, " ft33 ");
    QTest::keyClick(search, Qt::Key_Return);
    // A match empties the field; otherwise the next scan would be appended to this one.
    EXPECT_EQ(search->text(), "");
    QTest::keyClicks(search, "FT33");
    QTest::keyClick(search, Qt::Key_Return);
    EXPECT_EQ(lines(), (std::vector<std::pair<QString, double>>{{"P-FT", 2}}));
    const SaleProduct line = cart().activeCart().products()[0];
    // The amount is still 1000 at quantity 2, so it is not multiplied by the quantity.
    EXPECT_EQ(line.productAmount, 1000.0);
    QTest::keyClicks(search, "poulet");
    QTest::keyClick(search, Qt::Key_Return);
    EXPECT_EQ(search->text(), "poulet"); // a search, not a code: left as it is
    EXPECT_EQ(lines().size(), 1u);
    EXPECT_FALSE(logs->contains("ft33"));
    EXPECT_FALSE(logs->contains("FT33"));
}

TEST_F(SellScanningTest, TerminalScansReachTheCartAndThePromptClosesOnANewLine)
{
    // The device type and the channel must be set before open(), because the scan handler is
    // registered while the screen opens.
    currentDeviceType = DeviceType::wiseeasy;
    auto channel = std::make_shared<RecordingTerminalChannel>();
    platform::setTerminalChannel(channel);
    open();
    EXPECT_TRUE(logs->contains("Wiseeasy native barcode handler registered"));

    channel->receiveCall(QStringLiteral("onBarcodeScan"), "AB-12");
    // A call with another method name and a scan with empty text must both leave the cart alone,
    // so the first call alone counts.
    channel->receiveCall(QStringLiteral("otherCall"), "FT33");
    channel->receiveCall(QStringLiteral("onBarcodeScan"), "");
    EXPECT_EQ(lines(), (std::vector<std::pair<QString, double>>{{"P-AB", 1}}));

    screen->findChild<QAbstractButton*>(QStringLiteral("scanButton"))->click();
    QCoreApplication::processEvents();
    EXPECT_EQ(channel->calls, (QStringList{"stopLandiScan", "startLandiScanner"}));
    ASSERT_TRUE(root->navigator().isModalOnTop());
    channel->receiveCall(QStringLiteral("onBarcodeScan"), "AB-12");
    QCoreApplication::processEvents();
    EXPECT_TRUE(root->navigator().isModalOnTop()); // a raised quantity leaves it open
    // FT33 is not in the cart yet, so this scan adds a line and closes the prompt, unlike the
    // repeated AB-12 above, which went from 1 to 2.
    channel->receiveCall(QStringLiteral("onBarcodeScan"), "FT33");
    EXPECT_TRUE(waitUntil([&] { return !root->navigator().isModalOnTop(); }));
    EXPECT_EQ(lines(), (std::vector<std::pair<QString, double>>{{"P-AB", 2}, {"P-FT", 1}}));
    EXPECT_FALSE(logs->contains("AB-12"));
}
