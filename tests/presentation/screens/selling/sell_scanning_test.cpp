/*
 * Checks how a barcode becomes a line in the cart, from the matching rules alone up to the whole
 * selling screen fed by a keyboard-style reader, a terminal's own scanner or a camera. Plain tests
 * cover matching and key mapping; the others build a running application through a fixture that
 * serves a small catalogue from a fake backend, then open the screen, send codes and compare the
 * cart, the message shown and the log. Backend answers, device type, terminal channel and camera
 * flags have to be set before the screen or page that reads them opens. Time in the burst tests
 * comes from a manual clock, so idle limits are checked to the millisecond. The picker tests for
 * categories, variants and service packages share the same fixture, and a derived one adds
 * scripted camera frames and a recording audio player.
 */
#include "app/presentation/screens/selling/sell_barcode_input.h"
#include "app/presentation/screens/selling/sell_products_screen.h"
#include "app/presentation/screens/selling/sell_products_screen_state.h"

#include "app/main/root_registry.h"
#include "app/presentation/components/snack_bar.h"
#include "app/presentation/components/variant_picker_sheet.h"
#include "app/presentation/navigation/message_host.h"
#include "app/presentation/screens/catalogue/all_categories_dialog.h"
#include "app/presentation/components/camera_preview.h"
#include "app/presentation/screens/selling/code_scanner_screen.h"
#include "app/presentation/screens/selling/container_choice.h"
#include "app/presentation/screens/selling/sell_payment_flow.h"
#include "app/presentation/screens/selling/sell_scanning.h"
#include "app/presentation/screens/ticketing/scanner_ticket_camera.h"
#include "app/presentation/state/pos_catalogue.h"
#include "app/services/audio/custom_audio_handler.h"
#include "app/services/scanner/camera_scanner.h"
#include "support/register_owner.h"
#include "support/audio_fakes.h"
#include "support/camera_fakes.h"
#include "app/presentation/screens/selling/customer_service_packages_sheet.h"
#include "app/presentation/navigation/navigator.h"
#include "app/presentation/screens/shell/main_screen.h"
#include "app/presentation/screens/shell/windows_sidebar.h"
#include "app/presentation/screens/selling/payment_dialog.h"
#include "app/presentation/screens/shell/tab_screens.h"
#include "app/presentation/state/pos_cart_manager.h"
#include "app/services/display/customer_display_service.h"
#include "app/services/scanner/barcode_matching.h"
#include "app/services/scanner/barcode_scanner_presence_service.h"
#include "app/utils/globals.h"
#include "app/utils/unawaited.h"
#include "platform/terminal_channel.h"
#include "support/app_root.h"
#include "support/backend_fixture.h"
#include "support/fixtures.h"
#include "support/manual_clock.h"
#include "support/screenshots.h"
#include "support/sell_screen_fixture.h"
#include "support/wait_until.h"
#include "support/signed_in_edit.h"

#include <QPointer>
#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QTest>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

// The backend routes are registered and compared by full address, so paths are appended straight
// after the trailing slash.
const QString kApi = QStringLiteral("https://tg.merchant-backend.test/api/");

// Starts from a complete product record and overrides the fields the tests compare. Variants and
// container are cleared so that a scan of the product goes straight to the cart; the container
// test sets ContainerProductId back and gets a choice sheet instead. Both prices are per unit, and
// the discount stays 0 unless given.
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

// An empty parent is written as JSON null rather than as an empty string. The child list starts
// empty; SetUp fills it for the one category that is a parent.
rec::Json category(const QString& code, const QString& name, const QString& parent = {})
{
    return rec::Json{{"productcategorycode", code.toStdString()},
                     {"productcategoryparentName", parent.isEmpty() ? rec::Json() : rec::Json(parent.toStdString())},
                     {"name", name.toStdString()},
                     {"childProductCategories", rec::Json::array()}};
}

// Goes through the same map as the served products, so matching is tested on models parsed as the
// catalogue's are.
ProductModel product(const QString& id, const QString& reference)
{
    return ProductModel::fromMap(productMap(id, reference));
}

} // namespace

// ---- matching ---------------------------------------------------------------------------------

TEST(BarcodeMatching, TheFirstPassThatFindsAProductWins)
{
    // The order matters: CC33 and 33 stand before FT33, so a matcher that compared digits alone,
    // or tried all its rules on one product before going to the next, would return the wrong one.
    // The blank reference is there to show that an empty code does not match it.
    const std::vector<ProductModel> catalogue = {
        product("CC", "CC33"),       product("THIRTY", "33"),          product("FT", "FT33"),
        product("UPC", "123456789012"), product("EAN", "0987654321098"), product("ABC", "abc-123"),
        product("DASH", "123-456-789"), product("EMPTY", "  "),
    };
    struct Case {
        const char* code;
        const char* found; // product id, or "" for none
    };
    // Thirteen digits with a leading 0 match the twelve that follow: 0123456789012 finds
    // 123456789012. It works the other way too, 987654321098 finding 0987654321098. The eleven
    // digits 12345678901 find nothing, so a reference that merely begins with the code is no
    // match. FT34 finds nothing either, as no looser rule may turn it into another FT product.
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
    // No match is turned into an empty QString, which compares equal to the "" in the table, so
    // found and not found go through one comparison. The code is printed on failure to tell which
    // row broke.
    for (const Case& c : cases) {
        const std::optional<ProductModel> found = BarcodeMatching::findProduct(catalogue, QString::fromUtf8(c.code));
        EXPECT_EQ(found ? found->productId : QString(), QString::fromUtf8(c.found)) << c.code;
    }
}

// The length is judged after trimming: " 123 " has five characters but three remain, so it is
// refused, while " AB-12 " keeps five and passes. A blank inside, as in "12 34", is accepted; an
// underscore is not.
TEST(BarcodeMatching, AcceptanceAndKeyMap)
{
    EXPECT_TRUE(SellBarcodeInput::_isLikelyBarcode(QStringLiteral(" AB-12 ")));
    EXPECT_TRUE(SellBarcodeInput::_isLikelyBarcode(QStringLiteral("12 34")));
    EXPECT_FALSE(SellBarcodeInput::_isLikelyBarcode(QStringLiteral(" 123 ")));
    EXPECT_FALSE(SellBarcodeInput::_isLikelyBarcode(QStringLiteral("12_34")));
    // The modifier counts as much as the key: a keypad 7 gives a digit, yet the keypad's minus and
    // period give nothing, while a slash without modifiers gives its character. An empty string
    // means that the key adds nothing to a code, which is how a lone Shift comes out.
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
    QCoro::Task<Value> invokeMethod(QString method, Value) override
    {
        // A QCoro task starts running at once, so the name is in the list when invokeMethod
        // returns, even if the caller never awaits the task. Tests can therefore compare the calls
        // and their order directly.
        calls << method;
        co_return Value();
    }
};

// Serves a fixed catalogue and gives the tests helpers to open the screen, type as a scanner would
// and read back the cart and the message. A test that needs other answers registers them again
// before it calls open().
class SellScanningTest : public SellScreenFixture {
protected:
    // The base set-up comes first because the routes are put on its backend. Nothing is requested
    // here; the data is loaded when open() shows the screen.
    void SetUp() override
    {
        SellScreenFixture::SetUp();
        // P-EAN carries a twelve-digit reference so that scanning 0123456789012 exercises the
        // leading-zero rule through the whole screen. Its two prices, 2000 and 1500, let a test
        // tell the selling price from the promotion.
        rec::Json list = rec::Json::array({productMap("P-CC", "CC33"), productMap("P-FT", "FT33"),
                                           productMap("P-EAN", "123456789012", 2000, 1500), productMap("P-AB", "AB-12")});
        backend->on("GET", kApi + "Products/GetAllProducts").reply(200, rec::dumpUtf8(list));
        rec::Json drinks = category("BOISSONS", "Boissons");
        // The two children are nested in their parent and not repeated at the top level, which
        // keeps them out of the first category list. With Fruits, Boissons and C1 to C7 that list
        // has nine entries, the number the categories test expects.
        drinks["childProductCategories"] = rec::Json::array({category("JUS", "Jus", "Boissons"), category("SODAS", "Sodas", "Boissons")});
        rec::Json categories = rec::Json::array({category("FRUITS", "Fruits"), drinks});
        for (int i = 1; i <= 7; ++i)
            categories.push_back(category(QStringLiteral("C%1").arg(i), QStringLiteral("Catégorie %1").arg(i)));
        backend->on("GET", kApi + "Category/GetAllCategory").reply(200, rec::dumpUtf8(categories));
        backend->on("GET", kApi + "Packages/GetAllPackages").reply(200, "[]");
        backend->on("GET", kApi + "ServicePackages/GetAllServicePackages").reply(200, "[]");
        backend->on("GET", kApi + "BeneficiarysTaxes/GetBeneficiarysTaxes").reply(200, "[]");
    }
    // The widgets are destroyed before the device type and the terminal channel they were opened
    // with are put back. Both are process-wide, so a value left behind would change how the next
    // test's screen scans.
    void TearDown() override
    {
        root.reset();
        currentDeviceType = DeviceType::generic;
        platform::setTerminalChannel(nullptr);
        SellScreenFixture::TearDown();
    }

    // The screen as the module opens it; the focus is left where the screen leaves it when asked.
    SellProductsScreen* open(bool keepFocus = false)
    {
        // Waits for the product count, the categories and the end of loading together, as a scan
        // sent earlier could miss a product not yet there. The count must equal catalogueSize
        // exactly, so a test serving another number of products has to set it first.
        screen = openSellScreen([this](SellProductsScreen& shown) {
            return PosCatalogue::instance().products().size() == catalogueSize && !shown.state().catalogueView().categories().empty() && !shown.state().isLoading();
        });
        // Qt reports a focus widget only for the active window, and the typing helpers choose
        // their target by it, so the window has to be active before a key is sent.
        root->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(root.get()));
        QWidget* focused = QApplication::focusWidget();
        // With no focus widget left, type() and press() send their keys to the window, as when the
        // cashier has clicked into no field. Passing true keeps the focus the screen chose, for
        // the test that checks that choice.
        if (focused && !keepFocus)
            focused->clearFocus();
        return screen;
    }
    PosCartManager& cart() { return RootRegistry::of(main)->get<PosCartManager>(); }
    // A snapshot of product id and quantity in cart order. Comparing the whole list catches an
    // unwanted extra line as well as a wrong quantity.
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
        // The target is looked up once per call, so a whole string goes to one widget. press()
        // looks again, so an Enter after it goes to whatever has the focus by then.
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
        // No message, or a current one that is not a snack bar, gives a null cast and an empty
        // string, so comparing with an expected text fails cleanly.
        auto* bar = qobject_cast<SnackBarMessage*>(root->navigator().messages().current());
        return bar ? bar->text() : QString();
    }

    SellProductsScreen* screen = nullptr;
    // open() waits for exactly this many products; change it together with the served list, before
    // opening.
    size_t catalogueSize = 4; // the products served
};

TEST_F(SellScanningTest, BurstsEndAtEnterOrAfterTheIdleTime)
{
    open();
    QStringList codes;
    // The keys a reader reads are its own: this one, the latest, hands its codes on to the screen.
    SellBarcodeInput reader(screen, clock, [&](const QString& code) {
        codes << code;
        SellScanning::_addProductByBarcode(*screen, code);
    });

    // Thirteen keys alone deliver nothing, as the burst is still open; Return closes it. The 200
    // ms that follow would bring a second copy if Enter left the idle timer armed.
    type("0123456789012");
    EXPECT_TRUE(codes.isEmpty());
    press(Qt::Key_Return);
    EXPECT_EQ(codes, QStringList{"0123456789012"});
    EXPECT_EQ(lines(), (std::vector<std::pair<QString, double>>{{"P-EAN", 1}})); // the screen's own reader
    clock.advance(200ms);
    EXPECT_EQ(codes.size(), 1);

    // The 140 ms wait runs from the last key, not the first: a pause of 100 ms after the first
    // eight digits keeps the burst, and the second part starts the wait afresh. Nothing comes at
    // 139 ms, and at 140 ms the thirteen digits arrive as one code. The cart then shows 2 on the
    // same line, not a second line.
    codes.clear();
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
    // Counting from "ab" at 0 ms, "-12" is typed at 100 and the second Shift pressed at 200, so
    // the code is due at 240, which is 140 after the last real character. Had Shift restarted the
    // wait, nothing would arrive before 340.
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
    // Qt's Key_Enter is the keypad's key and Key_Return the main one, and both are tried as
    // terminators. The Tab and Return sent one after the other behind " 1234 " must still give a
    // single code.
    type("123");
    press(Qt::Key_Enter);
    type(" 1234 ");
    press(Qt::Key_Tab);
    press(Qt::Key_Return);
    clock.advance(1s);
    EXPECT_EQ(codes, QStringList{"1234"});
    EXPECT_EQ(shownMessage(), "Produit non trouve : 1234");
    // A scan is logged by its length, 13 for 0123456789012, and the code itself must stay out of
    // the log. Keep it so when adding log lines to the scan path.
    EXPECT_FALSE(logs->contains("0123456789012"));
    EXPECT_FALSE(logs->contains("1234 "));
    EXPECT_TRUE(logs->contains("Barcode scanned: 13 characters"));
}

// Without an open register session the closed-register page is shown: a scan is refused with a
// word, never kept in the cart for later.
TEST_F(SellScanningTest, AScanOnTheClosedRegisterPageSaysSoAndKeepsNothing)
{
    // The account is changed before the screen opens, since opening is what decides whether a
    // register session is needed.
    editSignedIn([&](ResultModel& record) { record.isAutomaticCashRegister = false; });
    open();
    // The register state is loaded after the screen appears, so the closed flag is read once that
    // has ended; scanning during the load would test another state.
    ASSERT_TRUE(waitUntil([&] { return !registerLoading(*screen); }));
    ASSERT_TRUE(screen->registerClosed());
    type("FT33");
    press(Qt::Key_Return);
    EXPECT_TRUE(lines().empty());
    EXPECT_EQ(shownMessage(), "Caisse fermée : ouvrez une session pour vendre.");
}

// Sends the same burst in four situations where the keys belong to something else. Neither the
// reader nor the scanner presence service may react, so that ordinary typing is not mistaken for a
// scanner.
TEST_F(SellScanningTest, NothingIsReadOrReportedUnlessTheSellingScreenHasTheKeys)
{
    open();
    QStringList codes;
    // The callback only records. The product path is not called from here, so the empty cart at
    // the end also shows that nothing else added a product.
    SellBarcodeInput reader(screen, clock, [&](const QString& code) { codes << code; });
    auto& presence = BarcodeScannerPresenceService::instance();
    // A control run: one burst on the bare screen is read and stamps the presence service. Without
    // it, the empty lists below could simply mean that the reader never works.
    type("9999999");
    press(Qt::Key_Return);
    ASSERT_EQ(codes.size(), 1);
    codes.clear();
    const auto lastActivity = presence.lastScannerActivity();
    ASSERT_TRUE(lastActivity);

    // The extra second goes well past the 140 ms idle limit, so a burst that had been collected
    // but not ended by Enter would surface here. The activity time must equal the one from the
    // control run.
    auto tryBurst = [&](const char* situation) {
        type("88888888");
        press(Qt::Key_Return);
        clock.advance(1s);
        EXPECT_TRUE(codes.isEmpty()) << situation;
        EXPECT_EQ(presence.lastScannerActivity(), lastActivity) << situation;
        codes.clear();
    };

    // The field keeps the digits after Enter because no product has that code. It is then emptied
    // and loses the focus, or the next situation would still be typing into it.
    auto* search = screen->findChild<QLineEdit*>(QStringLiteral("productSearchField"));
    search->setFocus();
    tryBurst("search field");
    EXPECT_EQ(search->text(), "88888888");
    search->clear();
    search->clearFocus();

    auto* dialog = new QWidget;
    // A plain QWidget accepts no keyboard focus by default; the policy lets this one hold it as a
    // real dialog would. Events are processed after opening and after closing so that the route
    // change has taken effect before the keys are sent.
    dialog->setFocusPolicy(Qt::StrongFocus);
    auto route = root->navigator().showModal(dialog, RouteKind::dialog);
    QCoreApplication::processEvents();
    tryBurst("dialog");
    root->navigator().popRoute(dialog);
    QCoreApplication::processEvents();

    const int sellTab = main->selectedIndex();
    // Picks a tab that is certainly another one: index 1 when selling is at 0, otherwise 0. The
    // selling tab is chosen again afterwards, so the last case differs in the active window alone.
    main->selectTab(sellTab == 0 ? 1 : 0);
    QCoreApplication::processEvents();
    tryBurst("other tab");
    main->selectTab(sellTab);
    QCoreApplication::processEvents();

    // A second top-level window takes the activation, so the helpers' keys go to it while the
    // selling screen stays visible behind.
    QWidget other;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    tryBurst("inactive window");
    EXPECT_TRUE(lines().empty());
}

// A scan's Enter would press a button left with the focus (the sidebar's fold button, the last
// one a dialog or sheet held): wherever the screen leaves the focus, and even on a button, a scan
// only adds its product.
TEST_F(SellScanningTest, AScanPressesNoButtonWhereverTheScreenLeavesTheFocus)
{
    open(true);
    auto* sidebar = main->findChild<WindowsSidebar*>();
    ASSERT_NE(sidebar, nullptr);
    const bool folded = sidebar->isCollapsed();
    // Counts the scans made so far. The cart is kept throughout, so each call expects the same
    // single line with one more: 1, 2, then 3.
    double scanned = 0;
    // An ASSERT inside a lambda leaves only the lambda, so after a failed wait the test goes on to
    // its next step. The three checks at the end catch a product not added, a sidebar folded by
    // the Enter, and a dialog opened by it.
    auto scanAt = [&](const char* moment) {
        // The screen has placed the focus (on a later turn than the route change).
        ASSERT_TRUE(waitUntil([&] { return QApplication::focusWidget() == screen; })) << moment;
        type("123456789012");
        press(Qt::Key_Return);
        QCoreApplication::processEvents();
        ++scanned;
        EXPECT_EQ(lines(), (std::vector<std::pair<QString, double>>{{"P-EAN", scanned}})) << moment;
        EXPECT_EQ(sidebar->isCollapsed(), folded) << moment;
        EXPECT_FALSE(root->navigator().isModalOnTop()) << moment;
    };
    scanAt("after entering the module");

    screen->hooks()._setPaymentMethod(2000);
    PaymentDialog* dialog = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (dialog = root->navigator().findChild<PaymentDialog*>()) != nullptr; }));
    QTest::mouseClick(dialog->findChild<QAbstractButton*>(QStringLiteral("paymentDialogClose")), Qt::LeftButton);
    // Both the state flag and the route have to be over: the screen takes the focus back after the
    // route change, and a scan sent sooner could still reach the dialog.
    ASSERT_TRUE(waitUntil([&] { return !screen->state().paymentProgress().isPaymentDialogOpen() && !root->navigator().isModalOnTop(); }));
    scanAt("after leaving the payment dialog");

    screen->state().setState([&] { screen->state().printerSheet().show(); });
    ASSERT_TRUE(waitUntil([&] { return find<QWidget>("printerSheetClose") && find<QWidget>("printerSheetClose")->isVisible(); }));
    // The focus is put on a button inside the sheet and the sheet is closed with click(), which
    // moves no focus. The sheet therefore hides while one of its own controls holds the focus, the
    // case in which a later Enter could press a hidden button.
    find<QWidget>("printerSheetWindowsPrinter")->setFocus(Qt::TabFocusReason);
    find("printerSheetClose")->click();
    ASSERT_TRUE(waitUntil([&] { return !find<QWidget>("printerSheet")->isVisible(); }));
    scanAt("after the sale sheet closed");

    // A button given the focus on purpose lets the scan through to the reader alone.
    auto* fold = sidebar->findChild<QAbstractButton*>(QStringLiteral("sidebarCollapseButton"));
    // Here type() aims at the button itself, since it is the focus widget. The reader still has to
    // get the keys, and the Return must not fold the sidebar.
    fold->setFocus(Qt::TabFocusReason);
    ASSERT_EQ(QApplication::focusWidget(), fold);
    type("123456789012");
    press(Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(lines(), (std::vector<std::pair<QString, double>>{{"P-EAN", scanned + 1}}));
    EXPECT_EQ(sidebar->isCollapsed(), folded);
    // A lone Enter presses no control that changes the layout: the sidebar stays; Space, the
    // keyboard's own press, still folds it.
    press(Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(sidebar->isCollapsed(), folded);
    press(Qt::Key_Space);
    EXPECT_TRUE(waitUntil([&] { return sidebar->isCollapsed() != folded; }));
}

// Typing goes to the field itself here, so it is the field's Enter that has to recognise a code. "
// ft33 " is matched without its blanks and in any case, and the field is emptied ready for the
// next scan.
TEST_F(SellScanningTest, ScansInTheSearchFieldAndTheSameProductTwiceMakeOneLine)
{
    open();
    auto* search = screen->findChild<QLineEdit*>(QStringLiteral("productSearchField"));
    search->setFocus();
    QTest::keyClicks(search, " ft33 ");
    QTest::keyClick(search, Qt::Key_Return);
    EXPECT_EQ(search->text(), "");
    QTest::keyClicks(search, "FT33");
    QTest::keyClick(search, Qt::Key_Return);
    EXPECT_EQ(lines(), (std::vector<std::pair<QString, double>>{{"P-FT", 2}}));
    // The amount on a line is the price of one unit: it stays 1000 with a quantity of 2.
    const SaleProduct line = cart().activeCart().products()[0];
    EXPECT_EQ(line.productAmount, 1000.0);
    QTest::keyClicks(search, "poulet");
    QTest::keyClick(search, Qt::Key_Return);
    EXPECT_EQ(search->text(), "poulet"); // a search, not a code: left as it is
    EXPECT_EQ(lines().size(), 1u);
    // Both spellings are looked for, so neither the text as typed nor its capitalised form may be
    // logged.
    EXPECT_FALSE(logs->contains("ft33"));
    EXPECT_FALSE(logs->contains("FT33"));
}

// On this device type codes arrive as method calls on the terminal channel instead of as keys. The
// type and the channel are set before open() because the screen registers its handler while
// opening, which the log line confirms.
TEST_F(SellScanningTest, TerminalScansReachTheCartAndThePromptClosesOnANewLine)
{
    currentDeviceType = DeviceType::wiseeasy;
    auto channel = std::make_shared<RecordingTerminalChannel>();
    platform::setTerminalChannel(channel);
    open();
    EXPECT_TRUE(logs->contains("Wiseeasy native barcode handler registered"));

    // Three calls are sent and one counts: another method name and an empty code are ignored. No
    // events are processed before the check, so the handler has to add the product within the call
    // itself.
    channel->receiveCall(QStringLiteral("onBarcodeScan"), "AB-12");
    channel->receiveCall(QStringLiteral("otherCall"), "FT33");
    channel->receiveCall(QStringLiteral("onBarcodeScan"), "");
    EXPECT_EQ(lines(), (std::vector<std::pair<QString, double>>{{"P-AB", 1}}));

    screen->findChild<QAbstractButton*>(QStringLiteral("scanButton"))->click();
    QCoreApplication::processEvents();
    // The scanner is stopped before it is started, in that order. The exact list also shows that
    // opening the screen had sent the terminal nothing.
    EXPECT_EQ(channel->calls, (QStringList{"stopLandiScan", "startLandiScanner"}));
    ASSERT_TRUE(root->navigator().isModalOnTop());
    // AB-12 is in the cart already, so this scan raises it to 2 without a new line. FT33 creates a
    // line, and that is what closes the prompt.
    channel->receiveCall(QStringLiteral("onBarcodeScan"), "AB-12");
    QCoreApplication::processEvents();
    EXPECT_TRUE(root->navigator().isModalOnTop()); // a raised quantity leaves it open
    channel->receiveCall(QStringLiteral("onBarcodeScan"), "FT33");
    EXPECT_TRUE(waitUntil([&] { return !root->navigator().isModalOnTop(); }));
    EXPECT_EQ(lines(), (std::vector<std::pair<QString, double>>{{"P-AB", 2}, {"P-FT", 1}}));
    EXPECT_FALSE(logs->contains("AB-12"));
}

// ---- pickers ----------------------------------------------------------------------------------

TEST_F(SellScanningTest, TheCategoriesDialogSelectsALeafOrOpensAParent)
{
    // Width and columns follow from the available width alone, so they can be checked without a
    // dialog: 950 gives 900 and 6 columns, 400 gives 360 and 3. The dialogs opened below have to
    // show the first pair.
    EXPECT_EQ(AllCategoriesDialog::widthFor(950), 900);
    EXPECT_EQ(AllCategoriesDialog::columnsFor(950), 6);
    EXPECT_EQ(AllCategoriesDialog::widthFor(400), 360);
    EXPECT_EQ(AllCategoriesDialog::columnsFor(400), 3);
    open();
    // Opens the dialog, clicks the category and waits for the dialog to be destroyed. The row to
    // click is the category's position in the state's full list, so the grid must keep that order.
    auto pick = [&](const QString& code) {
        screen->hooks()._showAllCategoriesDialog();
        QCoreApplication::processEvents();
        auto* dialog = root->navigator().findChild<AllCategoriesDialog*>();
        EXPECT_TRUE(dialog);
        if (!dialog)
            return;
        EXPECT_EQ(dialog->width(), 900);
        EXPECT_EQ(dialog->columns(), 6);
        if (code == "FRUITS")
            saveScreenshots(*root, QStringLiteral("sell_all_categories_dialog"));
        const auto& list = screen->state().catalogueView().categories();
        const auto at = std::find_if(list.begin(), list.end(), [&](const ProductCategoryModel& c) { return c.categoryCode == code; });
        ASSERT_NE(at, list.end());
        const QModelIndex index = dialog->grid()->model()->index(int(at - list.begin()), 0);
        // An item view lays out its rows after it is shown, and until then the rectangle is empty
        // and its centre useless as a click point. The click goes to the viewport because that is
        // the widget that receives a Qt item view's mouse events.
        EXPECT_TRUE(waitUntil([&] { return !dialog->grid()->visualRect(index).isEmpty(); }));
        QTest::mouseClick(dialog->grid()->viewport(), Qt::LeftButton, {}, dialog->grid()->visualRect(index).center());
        QPointer<AllCategoriesDialog> gone = dialog;
        EXPECT_TRUE(waitUntil([&] { return !gone; }));
        QTest::qWait(50); // the choice arrives on a later turn
    };
    // A reference to the live state, so the checks after each pick read the current values.
    const SellProductsScreenState& s = screen->state();
    pick("FRUITS");
    EXPECT_EQ(s.catalogueView().selectedCategoryCode(), "FRUITS");
    // The index is asserted to exist and be non-negative before the cast to size_t, where -1 would
    // become a huge subscript.
    ASSERT_TRUE(s.catalogueView().selectedCategoryIndex() && *s.catalogueView().selectedCategoryIndex() >= 0);
    EXPECT_EQ(s.catalogueView().visibleCategories()[size_t(*s.catalogueView().selectedCategoryIndex())].categoryCode, "FRUITS");
    // A category without children becomes the selection and leaves the row of nine as it was. All
    // four products belong to FRUITS, so the filter keeps them all, and with no level opened the
    // trail is empty.
    EXPECT_EQ(s.catalogueView().visibleCategories().size(), 9u);
    EXPECT_EQ(s.catalogueView().filteredProducts().size(), 4u);
    EXPECT_TRUE(s.catalogueView().categoryTrail().empty());

    // A parent is opened rather than selected: the earlier selection is dropped, the row shows its
    // two children, and the nine categories it replaced go onto the trail. No product belongs to
    // Boissons or its children, hence the empty list.
    pick("BOISSONS");
    EXPECT_FALSE(s.catalogueView().selectedCategoryIndex());
    EXPECT_FALSE(s.catalogueView().selectedCategoryCode());
    ASSERT_EQ(s.catalogueView().visibleCategories().size(), 2u);
    EXPECT_EQ(s.catalogueView().visibleCategories()[0].categoryCode, "JUS");
    ASSERT_EQ(s.catalogueView().categoryTrail().size(), 1u);
    EXPECT_EQ(s.catalogueView().categoryTrail()[0].size(), 9);
    EXPECT_TRUE(s.catalogueView().filteredProducts().empty());
}

// Two variants are offered, one with no stock. Clicking the first must do nothing at all; clicking
// the second ends the pick with its product.
TEST_F(SellScanningTest, AVariantOutOfStockCannotBeChosen)
{
    rec::Json empty = productMap("V-0", "V0", 1200);
    empty["name"] = "Rouge";
    empty["quantity"] = 0;
    rec::Json stocked = productMap("V-1", "V1", 1500, 0);
    stocked["name"] = "Bleu";
    stocked["quantity"] = 5;
    backend->on("GET", kApi + "Products/GetVariants/P-FT").reply(200, rec::dumpUtf8(rec::Json::array({empty, stocked})));
    // A failed load for the other product drives the sheet into its empty state, from which it can
    // still be closed.
    backend->on("GET", kApi + "Products/GetVariants/P-CC").reply(500, "{}");
    open();

    // The outer optional tells whether the pick has ended, the inner one whether a variant was
    // chosen. Closing the sheet without a choice sets the outer and leaves the inner empty.
    std::optional<std::optional<ProductModel>> result;
    auto run = [&](const QString& id) -> QCoro::Task<> {
        result.reset();
        // The id is read before the first co_await because the coroutine holds just a reference to
        // it, and the temporary string is gone once the calling statement ends. The product is a
        // local of the coroutine, so it lives until the pick is over.
        ProductModel product = ProductModel::fromMap(productMap(id, id));
        result = co_await screen->hooks().pickProductVariant(product);
    };
    unawaited(run("P-FT"));
    VariantPickerSheet* sheet = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (sheet = root->navigator().findChild<VariantPickerSheet*>()) && !sheet->isLoading(); }));
    // Becomes null when the first sheet is destroyed. The second pick waits for that, or findChild
    // could return the old sheet.
    QPointer<VariantPickerSheet> first = sheet;
    QListView* list = sheet->list();
    ASSERT_EQ(list->model()->rowCount(), 2);
    QTest::qWait(400); // the sheet has risen
    saveScreenshots(*root, QStringLiteral("sell_variant_picker_sheet"));
    // Row 0 is Rouge, with a quantity of 0: the pick stays unfinished and the sheet stays on top.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(0, 0)).center());
    QCoreApplication::processEvents();
    EXPECT_FALSE(result);
    EXPECT_TRUE(root->navigator().isModalOnTop());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(1, 0)).center());
    ASSERT_TRUE(waitUntil([&] { return result.has_value(); }));
    ASSERT_TRUE(*result);
    EXPECT_EQ((*result)->productId, "V-1");

    ASSERT_TRUE(waitUntil([&] { return !first; }));
    unawaited(run("P-CC"));
    ASSERT_TRUE(waitUntil([&] { return (sheet = root->navigator().findChild<VariantPickerSheet*>()) && !sheet->isLoading(); }));
    EXPECT_TRUE(sheet->findChild<QLabel*>("variantSheetEmpty")->isVisible());
    QTest::mouseClick(sheet->findChild<QAbstractButton*>("variantSheetClose"), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return result.has_value(); }));
    EXPECT_FALSE(*result);
}

// Follows one use from the click to the reload, then a customer whose packages cannot be loaded.
TEST_F(SellScanningTest, ServicePackagesConsumeOnceAndTellLoadFailures)
{
    backend->on("GET", kApi + "ServicePackages/CustomerServicePackages/C-1")
        .reply(200, R"([{"saleReference":"V-77","saleDate":"2026-03-01T10:15:30","packageLabel":"Forfait spa",
                         "services":[{"customerServicePackageContentId":"CSC-1","serviceName":"Massage","totalConsumptions":3,"remainingConsumptions":0},
                                     {"customerServicePackageContentId":"CSC-2","serviceName":"Hammam","totalConsumptions":4,"remainingConsumptions":2}]}])");
    // The reply is held back 100 ms so that the second click below lands while the first use is
    // still on its way; with an immediate reply the double click would prove little.
    backend->on("POST", kApi + "ServicePackages/Consume").reply(200, "true").after(100ms);
    backend->on("GET", kApi + "ServicePackages/CustomerServicePackages/C-2").reply(500, "{}");
    open();
    CustomerModel customer;
    customer.customerid = "C-1";
    customer.firstname = "Awa";
    customer.name = "Mensah";
    screen->hooks()._openCustomerServicePackagesSheet(customer);
    CustomerServicePackagesSheet* sheet = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (sheet = root->navigator().findChild<CustomerServicePackagesSheet*>()) && !sheet->isLoading(); }));
    // One row for the package and one for each of its two services: row 1 is CSC-1 with nothing
    // left, row 2 is CSC-2 with two uses left.
    ASSERT_EQ(sheet->model().rowCount(), 3);
    QTest::qWait(400);
    saveScreenshots(*root, QStringLiteral("sell_customer_service_packages_sheet"));
    // Counts the requests the backend received, so it tells how many uses were really sent,
    // whatever the sheet shows.
    auto consumes = [&] {
        return std::count_if(backend->requests().begin(), backend->requests().end(),
                             [](const RecordedRequest& r) { return r.address.endsWith("ServicePackages/Consume"); });
    };
    QTest::mouseClick(sheet->list()->viewport(), Qt::LeftButton, {}, sheet->consumeButtonRect(1).center());
    QTest::qWait(50);
    EXPECT_EQ(consumes(), 0); // none left
    // Two clicks on the same button while a use is pending must send one request, or the customer
    // would lose two uses.
    QTest::mouseClick(sheet->list()->viewport(), Qt::LeftButton, {}, sheet->consumeButtonRect(2).center());
    QTest::mouseClick(sheet->list()->viewport(), Qt::LeftButton, {}, sheet->consumeButtonRect(2).center());
    EXPECT_TRUE(sheet->isConsuming());
    ASSERT_TRUE(waitUntil([&] { return !sheet->isConsuming(); }));
    EXPECT_EQ(consumes(), 1);
    // The sheet reads the record again after a use instead of subtracting by itself, so the last
    // request is the customer's list and not the consumption.
    EXPECT_EQ(backend->lastRequest().address, kApi + "ServicePackages/CustomerServicePackages/C-1"); // loaded again
    EXPECT_EQ(shownMessage(), QString::fromUtf8("Consommation enregistrée"));
    QPointer<CustomerServicePackagesSheet> first = sheet;
    root->navigator().popRoute(sheet);
    ASSERT_TRUE(waitUntil([&] { return !first; }));

    customer.customerid = "C-2";
    screen->hooks()._openCustomerServicePackagesSheet(customer);
    ASSERT_TRUE(waitUntil([&] { return (sheet = root->navigator().findChild<CustomerServicePackagesSheet*>()) && !sheet->isLoading(); }));
    EXPECT_EQ(sheet->findChild<QLabel*>("servicePackagesMessage")->text(), "Erreur lors du chargement");
}

// A use whose reply was lost is looked up by the line's uses left, read just before the send: one
// less, it was taken; anything else (as many: not yet; another count; no answer) leaves it being
// checked, and the line is not offered again until the record settles it.
TEST_F(SellScanningTest, AServicePackageUseWithoutAnswerIsLookedUpByItsUsesLeft)
{
    // Builds a record with one package and one service, so the service is always row 1. The first
    // placeholder is the line's id, the second its uses left.
    const auto packages = [](const QString& line, int remaining) {
        return QStringLiteral(R"([{"saleReference":"V-77","saleDate":"2026-03-01T10:15:30","packageLabel":"Forfait spa",)"
                              R"("services":[{"customerServicePackageContentId":"%1","serviceName":"Hammam","totalConsumptions":4,)"
                              R"("remainingConsumptions":%2}]}])")
            .arg(line)
            .arg(remaining)
            .toUtf8();
    };
    const QString list = kApi + "ServicePackages/CustomerServicePackages/C-1";
    // Messages are compared by their beginning, so whatever follows this text is not pinned down.
    const QString checking = QString::fromUtf8("La consommation est en cours de vérification jusqu'à");
    // The line holds 2 uses before the send. Reading 1 afterwards means the use was taken; 2, 0 or
    // no answer settles nothing. Each case has a line id of its own, so one still being checked
    // does not block the next.
    const struct {
        const char* line;
        int usesLeftAfter; // as the look-up reads it; -1: no answer
        QString message;
        bool offeredAgain;
    } cases[] = {
        {"CSC-2", 1, QString::fromUtf8("Consommation enregistrée"), true},
        {"CSC-3", 2, checking, false},
        {"CSC-4", 0, checking, false},
        {"CSC-5", -1, checking, false},
    };
    open();
    CustomerModel customer;
    customer.customerid = "C-1";
    const auto consumes = [&] {
        return std::count_if(backend->requests().begin(), backend->requests().end(),
                             [](const RecordedRequest& r) { return r.address.endsWith("ServicePackages/Consume"); });
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        const QString line = QString::fromLatin1(c.line);
        // The count before this case's send. The list route compares it with the current count to
        // know which side of the send it is on: equal, it answers 2 uses; once the use has been
        // received, it answers what the case says.
        const auto sent = consumes();
        // The line holds 2 uses until the use is sent; then what the case says.
        backend->on("GET", list).answerWith([&, line, after = c.usesLeftAfter](const RecordedRequest&) {
            if (consumes() == sent)
                return Route().reply(200, packages(line, 2));
            if (after < 0)
                return Route().closeWithoutAnswer();
            return Route().reply(200, packages(line, after));
        });
        // The request is received and counted, but the connection closes without a reply, so the
        // sheet cannot know whether the use was taken.
        backend->on("POST", kApi + "ServicePackages/Consume").closeWithoutAnswer();
        screen->hooks()._openCustomerServicePackagesSheet(customer);
        CustomerServicePackagesSheet* sheet = nullptr;
        ASSERT_TRUE(waitUntil([&] { return (sheet = root->navigator().findChild<CustomerServicePackagesSheet*>()) && !sheet->isLoading(); }));
        sheet->consume(1);
        // The look-up belongs to the use, so the outcome is read once the sheet is neither
        // consuming nor loading. One request must have been sent: a lost reply is never answered
        // by sending the use again.
        ASSERT_TRUE(waitUntil([&] { return !sheet->isConsuming() && !sheet->isLoading(); }));
        EXPECT_EQ(consumes(), sent + 1);
        EXPECT_TRUE(shownMessage().startsWith(c.message)) << shownMessage().toStdString();
        EXPECT_EQ(sheet->canConsume(*sheet->model().serviceAt(1)), c.offeredAgain);
        if (!c.offeredAgain) {
            // The refusal has to be immediate: isConsuming() is still false right after the call,
            // and the count has not moved.
            sheet->consume(1);
            EXPECT_FALSE(sheet->isConsuming());
            EXPECT_EQ(consumes(), sent + 1) << "nothing sent again while it is being checked";
        }
        QPointer<CustomerServicePackagesSheet> gone = sheet;
        root->navigator().popRoute(sheet);
        ASSERT_TRUE(waitUntil([&] { return !gone; }));
    }
}

// ---- the camera scanner page ------------------------------------------------------------------

class CodeScannerTest : public SellScanningTest {
protected:
    // Adds the camera side to the selling fixture. Each frame source takes the camera flags as
    // they stand when it is made, so a test sets them before opening the page.
    void SetUp() override
    {
        SellScanningTest::SetUp();
        CodeScannerScreen::install();
        CameraFrameSource::factory() = [this] {
            auto source = std::make_unique<ScriptedFrameSource>();
            source->available = cameraPresent;
            source->refuses = cameraRefused;
            return source;
        };
        auto player = std::make_unique<RecordingAudioPlayer>();
        // The audio handler owns the player and this is a plain pointer into it, valid until
        // TearDown removes the player.
        sounds = player.get();
        CustomAudioHandler::instance().setPlayer(std::move(player));
    }
    // The base goes first so that the page and its camera are destroyed while the factories still
    // exist. The frame source factory captures this fixture, so it must be cleared before the
    // fixture itself goes.
    void TearDown() override
    {
        SellScanningTest::TearDown();
        CameraFrameSource::factory() = {};
        codeScannerOpener() = {};
        TicketCamera::factory() = {};
        CustomAudioHandler::instance().setPlayer(nullptr);
    }
    // Opens the page through the loyalty-card seam (or the scan button for a product) and waits
    // until it shows, its camera started.
    CodeScannerScreen* openScanner(PosScanType type)
    {
        if (type == PosScanType::product)
            screen->findChild<QAbstractButton*>(QStringLiteral("scanButton"))->click();
        else
            unawaited(readLoyaltyCard());
        CodeScannerScreen* page = nullptr;
        EXPECT_TRUE(waitUntil([&] { return (page = root->navigator().findChild<CodeScannerScreen*>()) && page->isVisible(); }));
        // The wait for a running camera is skipped where none can start, or those tests would fail
        // here. A page that never shows comes back as null, and callers assert on it.
        if (page && page->scanner() && cameraPresent && !cameraRefused) {
            EXPECT_TRUE(waitUntil([&] { return page->scanner()->isRunning(); }));
        }
        return page;
    }
    QCoro::Task<> readLoyaltyCard()
    {
        std::optional<QString> code = co_await codeScannerOpener()(screen, PosScanType::fidelityCard);
        // The page may end without a code, which leaves result as empty as before the scan;
        // finished is what tells that the page has answered.
        result = code;
        finished = true;
    }
    // A picture the size of the camera view with code in the scan window.
    static QImage frameWith(CodeScannerScreen* page, const QImage& code)
    {
        return camera_pictures::frameWith(page->preview()->size(), page->preview()->scanWindow(), code);
    }
    // True once the page object is destroyed, not merely hidden, since a hidden child would still
    // be found.
    bool pageGone() { return !root->navigator().findChild<CodeScannerScreen*>(); }

    bool cameraPresent = true;
    bool cameraRefused = false;
    RecordingAudioPlayer* sounds = nullptr;
    std::optional<QString> result;
    bool finished = false;
};

// Two ways of having no picture: no camera at all, and a camera that refuses to start. Both are
// told in the page itself, and the first must still let the user go back with an empty cart.
TEST_F(CodeScannerTest, WithoutACameraThePageSaysSo)
{
    cameraPresent = false;
    open();
    CodeScannerScreen* page = openScanner(PosScanType::product);
    ASSERT_TRUE(page);
    auto* title = page->findChild<QLabel*>(QStringLiteral("scannerErrorTitle"));
    ASSERT_TRUE(title && title->isVisible());
    EXPECT_EQ(title->text(), "Le scan n'est pas supporté par ce appareil");
    EXPECT_FALSE(page->findChild<QAbstractButton*>(QStringLiteral("torchButton"))->isVisible());
    saveScreenshots(*root, QStringLiteral("code_scanner_without_camera"));
    page->findChild<QAbstractButton*>(QStringLiteral("backButton"))->click();
    EXPECT_TRUE(waitUntil([&] { return pageGone(); }));
    EXPECT_TRUE(lines().empty());

    // A camera the system refuses: three attempts, then the refusal in its place.
    cameraPresent = true;
    cameraRefused = true;
    page = openScanner(PosScanType::product);
    ASSERT_TRUE(page);
    // All three starts are counted on the one latest source, so the retries reuse it. The refusal
    // shows after the last attempt, hence the processing of events before the labels are read.
    ASSERT_TRUE(waitUntil([&] { return ScriptedFrameSource::last->starts == 3; }));
    QCoreApplication::processEvents();
    title = page->findChild<QLabel*>(QStringLiteral("scannerErrorTitle"));
    ASSERT_TRUE(title && title->isVisible());
    EXPECT_EQ(title->text(), QString::fromUtf8("Permission refusée"));
    EXPECT_EQ(shownMessage(), QString::fromUtf8("Autorisez l'accès à la caméra pour scanner"));
}

// FT33 is also the reference of P-FT. For a loyalty card the code is handed back to the caller as
// it is, with no product look-up and nothing added to the cart.
TEST_F(CodeScannerTest, ALoyaltyCardCodeIsTheResultEvenWhenItIsAProduct)
{
    open();
    CodeScannerScreen* page = openScanner(PosScanType::fidelityCard);
    ASSERT_TRUE(page);
    ASSERT_TRUE(ScriptedFrameSource::feedUntil(frameWith(page, camera_pictures::qr(QStringLiteral("FT33"))), [&] { return finished; }));
    EXPECT_EQ(result, "FT33");
    EXPECT_TRUE(lines().empty());
    EXPECT_TRUE(pageGone());
}

// Takes one page through an unknown code, a pause of the application and a known code, then opens
// it again for the same product.
TEST_F(CodeScannerTest, AnUnknownCodeBeepsOnceAndAKnownOneAddsOnceAndCloses)
{
    open();
    CodeScannerScreen* page = openScanner(PosScanType::product);
    ASSERT_TRUE(page);
    const QImage unknown = frameWith(page, camera_pictures::linear(ZXing::BarcodeFormat::EAN13, "4006381333931"));
    // Frames are fed until the beep is recorded, as decoding may take more than one. The five that
    // follow show the same code and must bring no second beep.
    ASSERT_TRUE(ScriptedFrameSource::feedUntil(unknown, [&] { return !sounds->played.isEmpty(); }));
    for (int frame = 0; frame < 5; ++frame) { // the same code held in front: told once
        ScriptedFrameSource::last->feed(unknown);
        QTest::qWait(20);
    }
    EXPECT_EQ(shownMessage(), QString::fromUtf8("Aucun produit trouvé."));
    EXPECT_EQ(sounds->played, QStringList{CustomAudioHandler::soundPath(CodeScannerScreen::kBeep)});
    // After an unknown code the page is free to read the next one and stays open; a known code
    // closes it.
    EXPECT_FALSE(page->isBusy());
    EXPECT_TRUE(page->isVisible());
    EXPECT_EQ(page->findChild<QLabel*>(QStringLiteral("scannedBarcodeLabel"))->text(), "4006381333931");
    EXPECT_TRUE(page->preview()->showsOverlay());
    root->navigator().messages().removeCurrentSnackBar(); // the bar below shows in the pictures
    QCoreApplication::processEvents();
    saveScreenshots(*root, QStringLiteral("code_scanner_over_a_frame"));

    // The camera follows the application: stopped when it leaves the foreground, started again
    // when it comes back.
    auto setApplicationState = [](Qt::ApplicationState state) {
        // Invoking the signal directly imitates the platform's notice without really sending the
        // test to the background, so the camera can be checked straight after the call.
        QMetaObject::invokeMethod(qGuiApp, "applicationStateChanged", Qt::DirectConnection, Q_ARG(Qt::ApplicationState, state));
    };
    setApplicationState(Qt::ApplicationInactive);
    EXPECT_FALSE(ScriptedFrameSource::last->running);
    EXPECT_FALSE(page->preview()->showsOverlay());
    setApplicationState(Qt::ApplicationActive);
    EXPECT_TRUE(ScriptedFrameSource::last->running);

    // EAN-13 "0123456789012" reads as UPC-A "123456789012": the product referenced so.
    ASSERT_TRUE(ScriptedFrameSource::feedUntil(frameWith(page, camera_pictures::linear(ZXing::BarcodeFormat::EAN13, "0123456789012")),
                          [&] { return page->isClosing(); }));
    // Called by hand because a read can still arrive after the page has decided to close. The
    // quantity of 1 checked below shows that it was dropped.
    page->_handleBarcode({{QStringLiteral("123456789012"), QStringLiteral("123456789012")}}); // while closing: nothing
    // The code goes through the selling screen's scan path once the page has gone.
    ASSERT_TRUE(waitUntil([&] { return pageGone() && !lines().empty(); }));
    ASSERT_EQ(lines(), (std::vector<std::pair<QString, double>>{{"P-EAN", 1}}));
    // The one scan path's line: the selling price, the discount as promotion.
    const SaleProduct line = cart().activeCart().products()[0];
    EXPECT_EQ(line.productAmount, 2000.0);
    EXPECT_EQ(line.promoPrice, 1500.0);
    EXPECT_TRUE(line.isFromPos);
    EXPECT_EQ(shownMessage(), "Produit ajouté au panier");
    // Still the single beep of the unknown code: adding a product played no sound.
    EXPECT_EQ(sounds->played.size(), 1);

    // Scanned again: the line grows.
    page = openScanner(PosScanType::product);
    ASSERT_TRUE(page);
    // Two rules at once: the blanks are trimmed, then the leading 0 is dropped to reach
    // 123456789012.
    page->_handleBarcode({{QStringLiteral(" 0123456789012 "), QString()}});
    EXPECT_TRUE(page->isClosing());
    // The first line is read without a check for an empty cart because the earlier scan has
    // already put it there.
    ASSERT_TRUE(waitUntil([&] { return pageGone() && lines()[0].second == 2; }));
    EXPECT_EQ(shownMessage(), QString::fromUtf8("Quantité mise à jour"));
    EXPECT_EQ(lines(), (std::vector<std::pair<QString, double>>{{"P-EAN", 2}}));
    EXPECT_FALSE(logs->contains("0123456789012"));
}

// Whatever reads the code, it takes the one path to the cart: a product sold in a returnable
// container offers the container choice from the camera as from a barcode reader.
TEST_F(CodeScannerTest, ACameraScanOfAContainerProductOffersTheSameChoiceAsTheBarcodeScan)
{
    rec::Json bottle = productMap("P-BTL", "BTL-1", 700);
    // A container id is what makes a scan open the choice sheet instead of adding the product.
    bottle["ContainerProductId"] = "C-1";
    rec::Json list = rec::Json::array({productMap("P-CC", "CC33"), productMap("P-FT", "FT33"),
                                       productMap("P-EAN", "123456789012", 2000, 1500), productMap("P-AB", "AB-12"), bottle});
    backend->on("GET", kApi + "Products/GetAllProducts").reply(200, rec::dumpUtf8(list));
    // Goes with the fifth product in the list; left at 4, the wait in open() would never be met.
    catalogueSize = 5;
    open();

    const auto choiceShown = [&] {
        auto* sheet = root->navigator().findChild<ContainerChoiceSheet*>();
        return sheet && sheet->isVisible();
    };
    // Escape leaves without choosing, and the cart stays empty. The wait for the sheet to be
    // destroyed makes sure that the second one found is new.
    const auto closeChoice = [&] {
        QTest::keyClick(root->navigator().findChild<ContainerChoiceSheet*>(), Qt::Key_Escape);
        ASSERT_TRUE(waitUntil([&] { return !root->navigator().findChild<ContainerChoiceSheet*>(); }));
    };
    CodeScannerScreen* page = openScanner(PosScanType::product);
    ASSERT_TRUE(page);
    // The page may be gone by the time this looks: it is not touched once it is.
    const QPointer<CodeScannerScreen> scanning(page);
    ASSERT_TRUE(ScriptedFrameSource::feedUntil(frameWith(page, camera_pictures::qr(QStringLiteral("BTL-1"))),
                                               [&] { return !scanning || scanning->isClosing(); }));
    ASSERT_TRUE(waitUntil([&] { return pageGone() && choiceShown(); })) << "the camera's code offers the choice";
    EXPECT_TRUE(lines().empty()) << "nothing is added before the choice";
    closeChoice();

    // Typed after the first sheet has closed: with a modal on top the selling screen's reader
    // takes no keys.
    type(QStringLiteral("BTL-1"));
    press(Qt::Key_Return);
    ASSERT_TRUE(waitUntil(choiceShown)) << "as the barcode reader's does";
    EXPECT_TRUE(lines().empty());
    closeChoice();
}

// The page borrows the terminal's scanner from the selling screen, reads codes through the same
// channel method and hands it back on closing.
TEST_F(CodeScannerTest, OnATerminalTheBuiltInScannerFeedsThePageThenTheSellingScreenAgain)
{
    currentDeviceType = DeviceType::wiseeasy;
    auto channel = std::make_shared<RecordingTerminalChannel>();
    platform::setTerminalChannel(channel);
    open();
    unawaited(SellScanning::_scanWithCamera(*screen));
    QPointer<CodeScannerScreen> page;
    ASSERT_TRUE(waitUntil([&] { return (page = root->navigator().findChild<CodeScannerScreen*>()) && page->isVisible(); }));
    // With the built-in scanner in use the page creates no camera scanner at all, so scanner() is
    // null and the page shows a text instead of a preview.
    EXPECT_TRUE(page->usesNativeScanner());
    EXPECT_FALSE(page->scanner());
    EXPECT_EQ(page->findChild<QLabel*>(QStringLiteral("terminalScanText"))->text(), "Scannez quelque chose !");
    EXPECT_EQ(channel->calls, (QStringList{"stopLandiScan", "startLandiScanner"}));
    saveScreenshots(*root, QStringLiteral("code_scanner_terminal"));

    // Emptied so that the next comparison holds just what the unknown code causes: one new start,
    // with no stop before it.
    channel->calls.clear();
    channel->receiveCall(QStringLiteral("onBarcodeScan"), "NOPE-1");
    EXPECT_EQ(shownMessage(), QString::fromUtf8("Aucun produit trouvé."));
    EXPECT_EQ(channel->calls, QStringList{"startLandiScanner"}); // armed again, no beep
    EXPECT_TRUE(sounds->played.isEmpty());
    // AB-12 is known and starts the closing; FT33 follows in the same turn, before the page is
    // gone, and must not become a second line.
    channel->receiveCall(QStringLiteral("onBarcodeScan"), "AB-12");
    channel->receiveCall(QStringLiteral("onBarcodeScan"), "FT33"); // while closing: ignored
    ASSERT_TRUE(waitUntil([&] { return page.isNull() && !lines().empty(); }));
    EXPECT_EQ(lines(), (std::vector<std::pair<QString, double>>{{"P-AB", 1}}));
    EXPECT_TRUE(channel->calls.contains("stopLandiScan"));
    EXPECT_FALSE(logs->contains("NOPE-1"));

    // The page gave the scans back: the selling screen's own handler adds again.
    channel->receiveCall(QStringLiteral("onBarcodeScan"), "AB-12");
    EXPECT_EQ(lines(), (std::vector<std::pair<QString, double>>{{"P-AB", 2}}));
}

// Needs no selling screen: the camera comes from the factory, and the test stands in for the page
// that would show it.
TEST_F(CodeScannerTest, TheEntranceCheckCameraReadsThroughTheSameScanner)
{
    cameraPresent = false;
    // The first pair of parentheses returns the stored factory and the second calls it. Without a
    // camera the result is null, which the caller has to check for.
    EXPECT_FALSE(TicketCamera::factory()()); // no camera: the entrance check says so itself
    cameraPresent = true;
    std::unique_ptr<TicketCamera> camera = TicketCamera::factory()();
    ASSERT_TRUE(camera);
    // The view is handed over once and then belongs to the caller; asking again gives null.
    std::unique_ptr<QWidget> view(camera->takeView());
    ASSERT_TRUE(view);
    EXPECT_FALSE(camera->takeView());
    view->resize(400, 600);
    // The window is 270 wide in a view of 400, so 65 remain on either side. The picture below has
    // the same size and the same window, which puts the code where the camera looks for it.
    camera->setScanWindow(QRect(65, 100, 270, 270));
    QList<CameraRead> reads;
    // Connected before start() so that no early read is lost.
    QObject::connect(camera.get(), &TicketCamera::codeRead, [&](const CameraRead& read) { reads << read; });
    camera->start();
    ASSERT_TRUE(camera->isRunning() && camera->error().isEmpty());
    const QImage frame = camera_pictures::frameWith(QSize(400, 600), QRectF(65, 100, 270, 270),
                                                    camera_pictures::qr(QStringLiteral("TESSALY-7781")));
    ASSERT_TRUE(ScriptedFrameSource::feedUntil(frame, [&] { return !reads.isEmpty(); }));
    EXPECT_EQ(reads.first().rawValue, "TESSALY-7781");
    EXPECT_TRUE(reads.first().isText);
}
