/*
 * Drives the sell screen's dialogs as a cashier would, against a scripted backend, and checks what
 * reaches the cart, the local storage, the printer and the recorded requests. A test first sets
 * the signed-in user and the backend's answers, then opens the screen, fills the cart, works the
 * widgets by their object names and polls until the expected state is there. The cart manager and
 * the register session come from the application's root registry, so what a dialog changes is read
 * back from the same state the screen uses. The later tests cover sales and register actions whose
 * outcome is not known yet: these stay in a record of unsettled writes until a check settles them.
 */
#include "app/presentation/screens/selling/sell_products_screen.h"

#include "app/data/local_storage.h"
#include "app/data/storage_keys.h"
#include "app/data/writes/unsettled_write_checker.h"
#include "app/data/writes/unsettled_writes.h"
#include "app/main/root_registry.h"
#include "app/presentation/components/pos_sell_product_tile.h"
#include "app/presentation/components/snack_bar.h"
#include "app/presentation/navigation/navigator.h"
#include "app/presentation/screens/selling/cart_line_dialogs.h"
#include "app/data/writes/cart_sale_write.h"
#include "app/presentation/screens/register/cash_count_sheet.h"
#include "app/presentation/screens/selling/proforma_print.h"
#include "app/presentation/screens/selling/saved_cart_dialogs.h"
#include "app/presentation/screens/selling/sell_cart_panel.h"
#include "app/presentation/screens/selling/sell_products_screen_state.h"
#include "app/presentation/screens/register/sell_register_session.h"
#include "app/presentation/screens/register/session_amount_sheet.h"
#include "app/presentation/screens/shell/main_screen.h"
#include "app/presentation/screens/shell/tab_screens.h"
#include "app/presentation/state/pos_cart_manager.h"
#include "app/presentation/state/pos_catalogue.h"
#include "app/presentation/state/pos_taxes.h"
#include "app/services/display/customer_display_service.h"
#include "app/services/printing/windows_raw_printer_service.h"
#include "app/presentation/state/double_print_provider.h"
#include "app/presentation/state/cash_register_session_provider.h"
#include "app/utils/globals.h"
#include "app/utils/num_format.h"
#include "support/register_owner.h"
#include "support/app_root.h"
#include "support/backend_fixture.h"
#include "support/recorded_requests.h"
#include "support/sale_answers.h"
#include "support/cart_lines.h"
#include "support/fixtures.h"
#include "support/manual_clock.h"
#include "support/private_cups_server.h"
#include "support/screenshots.h"
#include "support/sell_screen_fixture.h"
#include "support/wait_until.h"
#include "support/signed_in_edit.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Requests are matched and counted by their whole address, so the constants built on this base
// must be spelled exactly as the application requests them.
const QString kApi = QStringLiteral("https://tg.merchant-backend.test/api/");
const QString kOpenSession = kApi + QStringLiteral("CashRegisterSession/OpenSession");
const QString kCloseSession = kApi + QStringLiteral("CashRegisterSession/CloseSession");
const QString kCurrentSession = kApi + QStringLiteral("CashRegisterSession/GetCurrentSession");
// Names both the print queue that is started and the preferred printer. The two must agree for a
// ticket to arrive at the device the proforma test listens on.
const QString kTicketQueue = QStringLiteral("receipt");
const QString kCreate = kApi + QStringLiteral("BeneficiaireTransaction/CreateTransaction");

// Builds a catalogue entry from the shared fixture and overrides just what the tests vary. The
// prices stay those of the fixture, so a test that needs other prices sets them on the result. A
// minimum price of 0 stands for a product without one, and decimal tells whether fractions of a
// unit may be sold.
rec::Json product(const char* id, double minimumPrice, bool decimal)
{
    rec::Json map = rec::parse(readFixture(QStringLiteral("pos/product.json")));
    map["productid"] = id;
    map["name"] = std::string("Article ") + id;
    map["minimumPrice"] = minimumPrice;
    map["isDecimal"] = decimal;
    map["HasVariants"] = false;
    // A null pointer becomes a JSON null: the key stays in the map but has no value, which is not
    // the same as leaving the key out.
    map["ContainerProductId"] = nullptr;
    map["imageUrl"] = nullptr;
    map["file"] = nullptr;
    return map;
}

} // namespace

// Gives the tests a signed-in seller on terminal DEV-7, a catalogue of two contrasting products,
// and helpers that act on widgets by name. Many helpers use assertions that leave only the helper
// itself, so a test goes on after a failed step inside one of them.
class SellScreenDialogsTest : public SellScreenFixture {
protected:
    void SetUp() override
    {
        // The base set-up runs first: the signed-in record and the backend used just below have to
        // exist before they are changed.
        SellScreenFixture::SetUp();
        editSignedIn([&](ResultModel& record) { record.deviceId = QStringLiteral("DEV-7"); });
        editSignedIn([&](ResultModel& record) { record.tpeRole = QStringLiteral("Vendeur"); });
        rec::Json products = rec::Json::array();
        // The two products are opposites. P-1 has a minimum price of 1000 and is sold in whole
        // units; P-2 has no minimum price and takes decimals. Most of the dialog rules are checked
        // by comparing the two.
        products.push_back(product("P-1", 1000, false));
        products.push_back(product("P-2", 0, true));
        serveCatalogue(products);
    }

    // Opens the screen and keeps it for the other helpers, which need it to be set. What depends
    // on the signed-in user, such as a register opened by hand, is changed before this call.
    SellProductsScreen* open()
    {
        // Ready means that the catalogue and the taxes have arrived and that neither the screen
        // nor its register is still loading. The count of 2 ties this to the catalogue served in
        // the set-up: with another number of products the condition would not be met.
        screen = openSellScreen([](SellProductsScreen& shown) {
            return PosCatalogue::instance().products().size() == 2 && PosTaxes::instance().appliedTaxes() && !shown.state().isLoading() && !registerLoading(shown);
        });
        return screen;
    }
    // Looked up on each call, like the active cart below. Loading or saving a cart changes which
    // cart is active, so call cart() again after such a step instead of keeping its reference.
    PosCartManager& carts() { return RootRegistry::of(main)->get<PosCartManager>(); }
    PosCartNotifier& cart() { return carts().activeCart(); }
    // A button has to exist and be visible, but it is not checked for being enabled; Qt ignores
    // click() on a disabled button. The events processed afterwards let queued work run, yet
    // slower effects still have to be waited for by the caller.
    void click(const char* name)
    {
        QAbstractButton* button = find(name);
        ASSERT_TRUE(button && button->isVisible()) << name;
        button->click();
        QCoreApplication::processEvents();
    }
    // Types text in the field and presses the button; gives the field's message.
    QString submit(const char* field, const QString& text, const char* button)
    {
        // The helper returns a value, and a fatal GoogleTest assertion can only be used in a void
        // function. Hence the non-fatal check followed by an early return.
        auto* line = find<QLineEdit>(field);
        EXPECT_NE(line, nullptr) << field;
        if (!line)
            return {};
        line->setText(text);
        click(button);
        // The message label is found by adding "Error" to the field's name: quantityField gives
        // quantityFieldError. An empty result means no message is visible, which is also the case
        // once the dialog has gone, so callers check the accepted value separately.
        auto* error = find<QLabel>((QByteArray(field) + "Error").constData());
        return error && error->isVisible() ? error->text() : QString();
    }
    // Polls until a message with exactly this text exists under the navigator. The match covers
    // the whole text, so a message that contains a time of day needs its own search by its
    // beginning.
    bool snackShows(const QString& text)
    {
        return waitUntil([&] {
            for (SnackBarMessage* message : root->navigator().findChildren<SnackBarMessage*>())
                if (message->text() == text)
                    return true;
            return false;
        });
    }
    // Needs at least one saved cart. Without any, the button shows a message instead of the list
    // and the wait fails.
    void openSavedCarts()
    {
        click("savedCartsButton");
        ASSERT_TRUE(waitUntil([&] { return shown("savedCartsList"); }));
    }
    // The row's buttons are areas given by the delegate, not widgets, so click() cannot find them.
    // The mouse click goes to the list's viewport, in whose coordinates visualRect answers, at the
    // centre of the wanted button.
    void pressRowAction(int row, SavedCartRow::Action action)
    {
        auto* list = find<QListView>("savedCartsList");
        ASSERT_NE(list, nullptr);
        const QRect rect = list->visualRect(list->model()->index(row, 0));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, SavedCartDelegate::buttonRect(rect, action).center());
        QCoreApplication::processEvents();
    }

    // Counts requests by address alone, whatever their method. Tests that send several times
    // compare the number with an earlier count.
    int requestsTo(const QString& address) const
    {
        return int(std::count_if(backend->requests().begin(), backend->requests().end(),
                                 [&](const RecordedRequest& r) { return r.address == address; }));
    }
    // A screen outside the automatic mode that knows this session.
    void knowSession(const char* status = "Open")
    {
        // The device is the one given to the signed-in user in the set-up. The session goes
        // straight into the register state without a request, and setState() then makes the screen
        // show it.
        const rec::Json session{{"id", "CS-1"}, {"deviceId", "DEV-7"}, {"openingAmount", 21500}, {"status", status}};
        registerOf(*screen).takeSession(CashRegisterSessionModel::fromMap(session));
        screen->state().setState();
        QCoreApplication::processEvents();
    }

    StandInLoginRoutes loginRoutes;
    // Null until open() has run; knowSession() and the tests dereference it without a check.
    SellProductsScreen* screen = nullptr;
};

TEST_F(SellScreenDialogsTest, TheQuantityDialogChecksWhatIsTypedAndSetsTheLine)
{
    // Shows at most three decimals and no trailing zeros: 0.125 stays whole, while 1.0004 comes
    // down to 1.000 and is written as "1".
    for (const auto& [quantity, text] : std::vector<std::pair<double, QString>>{{3, "3"}, {2.5, "2.5"}, {0.125, "0.125"}, {1.0004, "1"}})
        EXPECT_EQ(CartLineView::_formatCartQuantity(quantity), text) << quantity;

    open();
    cart().addProduct(cartLine("P-1", 1, 1500));
    cart().addProduct(cartLine("P-2", 1, 800));
    QCoreApplication::processEvents();

    screen->cartPanel()->onControl(0, CartLineView::Control::quantity);
    ASSERT_TRUE(waitUntil([&] { return shown("quantityDialog"); }));
    EXPECT_EQ(find<QLineEdit>("quantityField")->text(), "1");
    // The half-unit shortcut is missing for P-1, which is sold in whole units; P-2 offers it
    // further down.
    EXPECT_FALSE(find("quantityShortcutHalf"));
    // A refused entry leaves the dialog open, which is why four wrong entries can follow one
    // another in the same field. Zero and negative numbers share one message; text that is no
    // number has another.
    EXPECT_EQ(submit("quantityField", "1.5", "quantityConfirm"), "Ce produit ne supporte pas les quantités décimales");
    EXPECT_EQ(submit("quantityField", "0", "quantityConfirm"), "Quantité invalide");
    EXPECT_EQ(submit("quantityField", "-1", "quantityConfirm"), "Quantité invalide");
    EXPECT_EQ(submit("quantityField", "abc", "quantityConfirm"), "Nombre invalide : chiffres seulement") << "why, in words";
    ASSERT_TRUE(shown("quantityDialog"));
    // None of the four refusals has touched the line: it still holds the quantity it was added
    // with.
    EXPECT_EQ(cart().products()[0].quantity, rec::Number(1));
    EXPECT_EQ(submit("quantityField", "2", "quantityConfirm"), "");
    ASSERT_TRUE(waitUntil([&] { return !shown("quantityDialog") && cart().products()[0].quantity == rec::Number(2); }));
    // Equality alone does not show how the number is held. A product sold by the unit must keep a
    // whole number and not become a decimal with the same value.
    EXPECT_TRUE(cart().products()[0].quantity.isInteger());

    screen->cartPanel()->onControl(1, CartLineView::Control::quantity);
    ASSERT_TRUE(waitUntil([&] { return shown("quantityDialog"); }));
    saveScreenshots(*root, QStringLiteral("sell_quantity_dialog"));
    // The comma is accepted as the decimal sign, as French sellers type it: "1,5" is stored as
    // 1.5.
    EXPECT_EQ(submit("quantityField", "1,5", "quantityConfirm"), "");
    ASSERT_TRUE(waitUntil([&] { return !shown("quantityDialog") && cart().products()[1].quantity == rec::Number(1.5); }));

    screen->cartPanel()->onControl(1, CartLineView::Control::quantity);
    ASSERT_TRUE(waitUntil([&] { return shown("quantityDialog"); }));
    // The shortcut only fills the field with 0.5 in place of 1.5; the cart changes when the
    // quantity is confirmed.
    click("quantityShortcutHalf");
    EXPECT_EQ(find<QLineEdit>("quantityField")->text(), "0.5");
    click("quantityConfirm");
    ASSERT_TRUE(waitUntil([&] { return cart().products()[1].quantity == rec::Number(0.5); }));
    // Taking one from a quantity of 0.5 would leave nothing to sell, so the line goes and P-1
    // alone remains at row 0.
    screen->cartPanel()->onControl(1, CartLineView::Control::minus);
    EXPECT_EQ(cart().products().size(), 1u);

    // "Annuler" changes nothing.
    screen->cartPanel()->onControl(0, CartLineView::Control::quantity);
    ASSERT_TRUE(waitUntil([&] { return shown("quantityDialog"); }));
    find<QLineEdit>("quantityField")->setText("7");
    click("quantityCancel");
    ASSERT_TRUE(waitUntil([&] { return !shown("quantityDialog"); }));
    // That nothing happens cannot be polled for. The short pause gives a late change time to
    // arrive before the quantity is compared with the 2 set earlier.
    QTest::qWait(20);
    EXPECT_EQ(cart().products()[0].quantity, rec::Number(2));
}

TEST_F(SellScreenDialogsTest, ThePriceDialogKeepsTheMinimumPriceAndPromoLinesHaveNoPriceButton)
{
    open();
    cart().addProduct(cartLine("P-1", 1, 1500));
    // The last argument is a promotional price. This line sits between the two others, so P-2 is
    // at index 2 below.
    cart().addProduct(cartLine("P-9", 1, 1500, 1200.0));
    cart().addProduct(cartLine("P-2", 1, 800));
    QCoreApplication::processEvents();
    EXPECT_TRUE(CartLineView::of(cart().products()[0], screen->state()).priceEditable);
    // A promotional price, and a product without a minimum price: no price button.
    SaleProduct promo = cartLine("P-1", 1, 1500, 1200.0);
    // Same product and price as the editable line at index 0; the promotion is the one difference,
    // so it alone takes the button away.
    EXPECT_FALSE(CartLineView::of(promo, screen->state()).priceEditable);
    // P-2 has no promotion, so here it is the minimum price of 0 that removes the button.
    EXPECT_FALSE(CartLineView::of(cart().products()[2], screen->state()).priceEditable);

    screen->cartPanel()->onControl(0, CartLineView::Control::editPrice);
    ASSERT_TRUE(waitUntil([&] { return shown("priceDialog"); }));
    EXPECT_EQ(find<QLineEdit>("priceField")->text(), "1500");
    // Only the beginning is compared, up to the first digit of 1000, so the check does not depend
    // on how the thousands are grouped.
    EXPECT_TRUE(find<QLabel>("minimumPriceLabel")->text().startsWith("Prix minimum : 1"));
    saveScreenshots(*root, QStringLiteral("sell_price_dialog"));
    // The four entries walk around the limit: 999 is one below it, "12a" is no number, "1000,50"
    // is above it but has a fraction, and 1000 itself is accepted because the limit is included.
    EXPECT_EQ(submit("priceField", "999", "priceConfirm"), "Le prix doit être supérieur ou égal au prix minimum");
    EXPECT_EQ(submit("priceField", "12a", "priceConfirm"), "Montant invalide : chiffres seulement (ex. 1 500)");
    EXPECT_EQ(submit("priceField", "1000,50", "priceConfirm"), "Montant entier attendu : le F CFA n'a pas de centimes");
    EXPECT_EQ(submit("priceField", "1000", "priceConfirm"), "");
    ASSERT_TRUE(waitUntil([&] { return !shown("priceDialog") && cart().products()[0].productAmount == 1000.0; }));
}

// The seller scans the next customer's items while a sale is recorded and opens a line's dialog;
// the sale ends meanwhile and takes its line out of the cart: what is confirmed goes to the line
// the dialog was opened for, never to the one that took its row.
TEST_F(SellScreenDialogsTest, ALineDialogOpenWhileASaleEndsChangesTheLineItWasOpenedFor)
{
    // Stored before the screen opens, so the sales below run as on a till where the printer wizard
    // has already been put away.
    QCoro::waitFor(LocalStorage(StorageKeys::printerSetupWizardDismissed).setData(true));
    open();
    struct Case {
        const char* name;
        CartLineView::Control control;
        // Only the beginning of the names: "quantity" becomes quantityDialog, quantityField and
        // quantityConfirm. A new case must follow the same pattern of object names.
        const char* dialog;
        const char* typed;
    };
    // Both typed values must pass the dialog's own checks for P-1: 5 is a whole number and 1000 is
    // exactly its minimum price.
    const Case cases[] = {
        {"quantity", CartLineView::Control::quantity, "quantity", "5"},
        {"price", CartLineView::Control::editPrice, "price", "1000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The second turn would otherwise start with the two lines left over from the first, and
        // the rows would no longer match.
        cart().clearProducts();
        // The answer is scripted before the sale starts and held back, which keeps the sale
        // running for as long as the dialog needs to be opened.
        backend->on("POST", kCreate).reply(200, recordedSaleAnswer(QStringLiteral("S-7"), QStringLiteral("SRV-7"))).holdUntilReleased();
        cart().addProduct(cartLine("P-2", 1, 800)); // sold
        // Both turns post to the same address, so the arrival of the request is told by one more
        // than this count.
        const int sent = requestsTo(kCreate);
        screen->state()._showSale(cart());
        bool done = false;
        // Starts the sale without blocking the test and sets the flag when it ends. The task and
        // the flag are passed as parameters because these live in the coroutine's frame; captures
        // would die with the temporary lambda at the end of the statement. The flag is held by
        // reference, so it must outlive the sale.
        [](QCoro::Task<> running, bool& ended) -> QCoro::Task<> {
            co_await std::move(running);
            ended = true;
        }(screen->state()._makeSale(QStringLiteral("04"), QString(), std::nullopt, QString()), done);
        // The request has left with P-2 alone before the next lines are added, so they are not
        // part of what is being sold.
        ASSERT_TRUE(waitUntil([&] { return requestsTo(kCreate) == sent + 1; }));
        cart().addProduct(cartLine("P-1", 1, 1500)); // B
        cart().addProduct(cartLine("P-9", 1, 1500)); // C
        QCoreApplication::processEvents();
        ASSERT_EQ(cart().products().size(), 3u);
        // Copies, not references: the cart's list changes when the sold line leaves it, and the
        // copies serve as the state to compare with.
        const SaleProduct lineB = cart().products()[1];
        const SaleProduct lineC = cart().products()[2];
        // B is at row 1 now. When the sold line leaves, B moves to row 0 and C takes row 1, so a
        // dialog that remembered the row number would change C.
        screen->cartPanel()->onControl(1, c.control);
        ASSERT_TRUE(waitUntil([&] { return shown((QByteArray(c.dialog) + "Dialog").constData()); }));

        backend->releaseHeld();
        ASSERT_TRUE(waitUntil([&] { return done; }));
        ASSERT_EQ(cart().products().size(), 2u) << "the sold line has left the cart";
        EXPECT_EQ(submit((QByteArray(c.dialog) + "Field").constData(), QString::fromLatin1(c.typed),
                         (QByteArray(c.dialog) + "Confirm").constData()),
                  "");
        // Waits for either line to change and only then checks which one did. A change made to the
        // wrong line thus fails at the check that names it and not in a timeout.
        ASSERT_TRUE(waitUntil([&] { return cart().products() != std::vector<SaleProduct>{lineB, lineC}; }));
        EXPECT_EQ(cart().products()[0].productId, "P-1");
        if (c.control == CartLineView::Control::quantity)
            EXPECT_EQ(cart().products()[0].quantity, rec::Number(5));
        else
            EXPECT_EQ(cart().products()[0].productAmount, 1000.0);
        EXPECT_EQ(cart().products()[1], lineC) << "the line that took its row stays as it was";
    }
}

// A cashier's keyboard: in every dialog of the till Enter confirms what it asks and Escape leaves
// it without changing anything. The keys go where the keyboard focus is.
TEST_F(SellScreenDialogsTest, EnterConfirmsAndEscapeLeavesEveryDialogOfTheTill)
{
    open();
    struct Case {
        const char* name;
        const char* dialog;
        // Opens the dialog again on demand, as each case needs it twice: once to leave it with
        // Escape and once to confirm it with Enter.
        std::function<void()> openIt;
        const char* field; // typed in before Enter, when not null
        const char* typed;
        std::function<bool()> confirmed;
    };
    // The conditions read the cart afresh on each call. The one for the saved cart expects exactly
    // one in total, so no other case may save a cart.
    const Case cases[] = {
        {"quantity", "quantityDialog", [&] { screen->cartPanel()->onControl(0, CartLineView::Control::quantity); },
         "quantityField", "3", [&] { return cart().products().size() == 1 && cart().products()[0].quantity == rec::Number(3); }},
        {"price", "priceDialog", [&] { screen->cartPanel()->onControl(0, CartLineView::Control::editPrice); },
         "priceField", "1200", [&] { return cart().products().size() == 1 && cart().products()[0].productAmount == 1200.0; }},
        {"save cart", "saveCartDialog", [&] { click("saveCartButton"); }, "cartNameField", "Table 5",
         [&] { return carts().savedCarts().size() == 1; }},
        {"removal question", "yesDialog", [&] { click("clearCartButton"); }, nullptr, nullptr,
         [&] { return cart().products().empty(); }},
    };
    // Sends the key to the focused widget if it lies inside the dialog, and otherwise to the
    // dialog itself. The dialog must be on screen already, since its pointer is used without a
    // check.
    const auto keyIn = [&](const char* dialogName, Qt::Key key) {
        QWidget* focused = QApplication::focusWidget();
        QWidget* dialog = find<QWidget>(dialogName);
        QTest::keyClick(focused && dialog->isAncestorOf(focused) ? focused : dialog, key);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from one P-1 line at 1500. The cases leave the cart changed or empty,
        // and their conditions count on a single line.
        cart().clearProducts();
        cart().addProduct(cartLine("P-1", 1, 1500));
        QCoreApplication::processEvents();

        c.openIt();
        ASSERT_TRUE(waitUntil([&] { return shown(c.dialog) && root->navigator().isModalOnTop(); }));
        if (c.field)
            find<QLineEdit>(c.field)->setText(QString::fromUtf8(c.typed));
        // Escape comes first, with the new value already typed. This also shows that the condition
        // does not hold from the start, so its success after Enter means something.
        keyIn(c.dialog, Qt::Key_Escape);
        ASSERT_TRUE(waitUntil([&] { return !root->navigator().isModalOnTop(); })) << "Escape leaves";
        QTest::qWait(20);
        EXPECT_FALSE(c.confirmed()) << "and changes nothing";

        c.openIt();
        ASSERT_TRUE(waitUntil([&] { return shown(c.dialog) && root->navigator().isModalOnTop(); }));
        if (c.field)
            find<QLineEdit>(c.field)->setText(QString::fromUtf8(c.typed));
        // Enter also answers yes to the question about emptying the cart. The question about
        // selling again, tested further down, does the opposite and takes Enter as no.
        keyIn(c.dialog, Qt::Key_Return);
        EXPECT_TRUE(waitUntil([&] { return c.confirmed() && !root->navigator().isModalOnTop(); })) << "Enter confirms";
    }
}

// Saved carts hold the prices of the day they were saved. Taken up after the catalogue moved,
// the seller is shown the old and today's prices and the cart takes today's, unless the seller
// keeps the old ones; the grid's tile then adds a unit at its own price, on a line of its own.
TEST_F(SellScreenDialogsTest, ASavedCartTakenUpAfterAPriceChangeTakesTodaysPricesUnlessKept)
{
    open();
    // Gives a copy of P-1 as the catalogue holds it at the moment of the call, so the same helper
    // yields the old prices before the catalogue is read again and the new ones after. A missing
    // product gives an empty model.
    const auto catalogueP1 = [] {
        for (const ProductModel& product : PosCatalogue::instance().products())
            if (product.productId == QLatin1String("P-1"))
                return product;
        return ProductModel();
    };
    // Two carts at the old prices, one for each answer to the question. The default cart is made
    // active again after each save, so that the next turn does not add to the saved one.
    for (const char* name : {"Table 1", "Table 2"}) {
        cart().addProduct(PosSellProductSteps::lineOf(catalogueP1()));
        carts().saveActiveCartAsProforma(QString::fromLatin1(name));
        carts().setDefaultAsActive();
    }
    rec::Json moved = product("P-1", 1000, false);
    // Both prices move, the selling price to 1800 and the discounted one to 1650. The minimum
    // price stays at 1000, so it plays no part here.
    moved["sellingprice"] = 1800;
    moved["discountPrice"] = 1650;
    serveCatalogue(rec::Json::array({moved, product("P-2", 0, true)}));
    (void)QCoro::waitFor(PosCatalogue::instance().read());
    // Serving new products changes the backend's answer only; the catalogue had to be read again.
    // If that did not take, the question below would have no price change to show.
    ASSERT_EQ(catalogueP1().discountPrice.toDouble(), 1650);
    // Joins the text of the dialog's labels, so a check does not depend on which label holds the
    // prices.
    const auto question = [&] {
        QStringList texts;
        for (const QLabel* label : find<QWidget>("savedCartPricesDialog")->findChildren<QLabel*>())
            texts << label->text();
        return texts.join(QLatin1Char('\n'));
    };

    openSavedCarts();
    pressRowAction(0, SavedCartRow::Action::load);
    ASSERT_TRUE(waitUntil([&] { return shown("savedCartPricesDialog"); }));
    // The prices compared are the discounted ones the customer pays, 1350 and 1650, and not the
    // selling price that went up to 1800.
    EXPECT_TRUE(question().contains(NumFormat::money(1350) + QStringLiteral(" → ") + NumFormat::money(1650))) << question().toStdString();
    saveScreenshots(*root, QStringLiteral("saved_cart_prices_changed"));
    click("savedCartTodaysPrices");
    ASSERT_TRUE(waitUntil([&] { return !shown("savedCartPricesDialog"); }));
    ASSERT_EQ(cart().products().size(), 1u);
    // The unit price is the discounted 1650, while productAmount, checked next on the saved cart,
    // holds the undiscounted 1800. The two must not be mixed up when prices are updated.
    EXPECT_EQ(PosCartNotifier::unitPrice(cart().products()[0]), 1650);
    EXPECT_EQ(carts().savedCarts()[0]->products()[0].productAmount, 1800) << "the saved cart itself takes them";

    openSavedCarts();
    pressRowAction(1, SavedCartRow::Action::load);
    // The active cart is now a saved one with a line in it, and no question about replacing it
    // comes first; that question belongs to a default cart with lines.
    ASSERT_TRUE(waitUntil([&] { return shown("savedCartPricesDialog"); }));
    click("savedCartKeepPrices");
    ASSERT_TRUE(waitUntil([&] { return !shown("savedCartPricesDialog"); }));
    ASSERT_EQ(cart().id(), carts().savedCarts()[1]->id());
    EXPECT_EQ(PosCartNotifier::unitPrice(cart().products()[0]), 1350) << "kept on the seller's word";

    // The tile adds P-1 at 1650 to a cart that holds it at 1350. Merging by product alone would
    // give one line of two units at a single price; the differing price makes a second line, and
    // the kept one stays at one unit.
    QCoro::waitFor(PosSellProductSteps::_addOne(&carts(), catalogueP1(), {}, false, screen));
    ASSERT_EQ(cart().products().size(), 2u);
    EXPECT_EQ(cart().products()[0].quantity, rec::Number(1));
    EXPECT_EQ(PosCartNotifier::unitPrice(cart().products()[1]), 1650) << "a unit at the price the tile shows";
}

TEST_F(SellScreenDialogsTest, SavedCartsAreSavedUpdatedLoadedAndDeletedOnlyAfterAQuestion)
{
    open();
    // Reads the carts back from local storage, so the checks see what would survive a restart.
    // Writing is not finished when the cart changes, hence the polling around this helper.
    const auto stored = [] {
        return rec::parse(QCoro::waitFor(LocalStorage(QStringLiteral("pos_saved_carts_v1")).getData()).toString());
    };
    // Two saves of the default cart: two saved carts with their own ids. The narrow row's
    // variant puts the cursor in the name and tells that the cart was saved. (The lines are at
    // the catalogue's prices, as the grid adds them: taken up, they ask nothing of prices.)
    cart().addProduct(cartLine("P-1", 2, 1500, 1350));
    click("saveCartButton");
    ASSERT_TRUE(waitUntil([&] { return shown("saveCartDialog"); }));
    // A cart needs a name: the button stays disabled while the field is empty.
    EXPECT_FALSE(find("saveCartConfirm")->isEnabled());
    saveScreenshots(*root, QStringLiteral("sell_save_cart_dialog"));
    find<QLineEdit>("cartNameField")->setText("Table 1");
    // "Table 1" has 7 characters, of the 20 the counter allows.
    EXPECT_EQ(find<QLabel>("cartNameCounter")->text(), "7/20");
    click("saveCartConfirm");
    ASSERT_TRUE(waitUntil([&] { return !shown("saveCartDialog"); }));
    EXPECT_TRUE(cart().products().empty());
    // After a save the active cart is the default one again, emptied and under its fixed id; the
    // saved cart goes on under an id of its own.
    EXPECT_EQ(cart().id(), "active_cart");
    cart().addProduct(cartLine("P-2", 1, 1500, 1350));
    screen->hooks()._showSaveCartDialog(true);
    ASSERT_TRUE(waitUntil([&] { return shown("saveCartDialog"); }));
    EXPECT_TRUE(screen->state().cartNameFocusRequested());
    EXPECT_TRUE(waitUntil([&] { return find<QLineEdit>("cartNameField")->hasFocus(); }));
    find<QLineEdit>("cartNameField")->setText("Table 2");
    click("saveCartConfirm");
    ASSERT_TRUE(waitUntil([&] { return !shown("saveCartDialog") && carts().savedCarts().size() == 2; }));
    EXPECT_TRUE(snackShows("Panier sauvegarde et vide"));
    // The request for the focus lasts only as long as the dialog. Left standing, it would still be
    // set the next time the dialog is opened without it.
    EXPECT_TRUE(waitUntil([&] { return !screen->state().cartNameFocusRequested(); }));
    const QString first = carts().savedCarts()[0]->id();
    const QString second = carts().savedCarts()[1]->id();
    EXPECT_NE(first, second);
    // Saved carts are stored under their ids, so the first id has to be a key there and not only a
    // value in memory.
    EXPECT_TRUE(waitUntil([&] {
        const rec::Json saved = stored();
        return saved.contains("savedCarts") && saved["savedCarts"].size() == 2 && saved["savedCarts"].contains(first.toStdString());
    }));

    // Loading into an empty default cart asks nothing; the loaded cart's name is read-only and
    // the saved cart is updated in place.
    openSavedCarts();
    saveScreenshots(*root, QStringLiteral("sell_saved_carts"));
    pressRowAction(0, SavedCartRow::Action::load);
    ASSERT_TRUE(waitUntil([&] { return !shown("savedCartsList") && cart().id() == first; }));
    // The second argument is the line's present quantity, not the amount to add: the line goes
    // from 2 to 3, as the saved cart shows further down.
    cart().addQuantity(0, cart().products()[0].quantity);
    click("saveCartButton");
    ASSERT_TRUE(waitUntil([&] { return shown("saveCartDialog"); }));
    EXPECT_EQ(find<QLineEdit>("cartNameField")->text(), "Table 1");
    EXPECT_TRUE(find<QLineEdit>("cartNameField")->isReadOnly());
    EXPECT_TRUE(find("saveCartConfirm")->isEnabled());
    click("saveCartConfirm");
    ASSERT_TRUE(waitUntil([&] { return !shown("saveCartDialog"); }));
    // Still two carts: saving a loaded cart writes to the one it came from and adds no third.
    ASSERT_EQ(carts().savedCarts().size(), 2u);
    EXPECT_EQ(carts().savedCart(first)->name(), "Table 1");
    EXPECT_EQ(carts().savedCart(first)->products()[0].quantity, rec::Number(3));
    EXPECT_TRUE(cart().products().empty());
    // The storage follows the memory a little later, so the new quantity of 3 is polled for there
    // too.
    EXPECT_TRUE(waitUntil([&] {
        return stored()["savedCarts"][first.toStdString()]["products"][0]["Quantity"] == 3;
    }));

    // Closing without saving keeps the cart and empties the name.
    cart().addProduct(cartLine("P-2", 4, 800));
    click("saveCartButton");
    ASSERT_TRUE(waitUntil([&] { return shown("saveCartDialog"); }));
    find<QLineEdit>("cartNameField")->setText("Brouillon");
    click("saveCartClose");
    ASSERT_TRUE(waitUntil([&] { return !shown("saveCartDialog"); }));
    EXPECT_TRUE(waitUntil([&] { return screen->state().saleInProgress().cartName().isEmpty(); }));
    EXPECT_EQ(cart().products().size(), 1u);
    EXPECT_EQ(carts().savedCarts().size(), 2u);

    // The default cart has lines: loading asks first, "Non" changes nothing.
    openSavedCarts();
    pressRowAction(1, SavedCartRow::Action::load);
    ASSERT_TRUE(waitUntil([&] { return shown("yesDialog"); }));
    EXPECT_EQ(find<QLabel>("dialogMessage")->text(), "Le panier en cours sera remplacé. Continuer ?");
    // Answering no leaves the list open, so the row actions that follow are pressed without
    // opening it again. Once a deletion is confirmed the list closes.
    click("yesDialogNo");
    ASSERT_TRUE(waitUntil([&] { return !shown("yesDialog"); }));
    EXPECT_EQ(cart().id(), "active_cart");
    EXPECT_EQ(cart().products().size(), 1u);
    // Deleting another cart asks, keeps the current cart and the other saved cart.
    pressRowAction(1, SavedCartRow::Action::remove);
    ASSERT_TRUE(waitUntil([&] { return shown("yesDialog"); }));
    click("yesDialogNo");
    ASSERT_TRUE(waitUntil([&] { return !shown("yesDialog"); }));
    EXPECT_EQ(carts().savedCarts().size(), 2u);
    pressRowAction(1, SavedCartRow::Action::remove);
    ASSERT_TRUE(waitUntil([&] { return shown("yesDialog"); }));
    click("yesDialogOk");
    ASSERT_TRUE(waitUntil([&] { return carts().savedCarts().size() == 1u && !shown("savedCartsList"); }));
    // The second cart was at row 1, so what is left must be the first, now at row 0. The rows
    // shift after a deletion, and the next press counts on that.
    EXPECT_EQ(carts().savedCarts()[0]->id(), first);
    EXPECT_EQ(cart().products().size(), 1u);

    // Loading after "OK", then deleting the loaded cart: back to an empty default cart.
    openSavedCarts();
    pressRowAction(0, SavedCartRow::Action::load);
    ASSERT_TRUE(waitUntil([&] { return shown("yesDialog"); }));
    click("yesDialogOk");
    // Only the answer "OK" makes the saved cart active; the default cart's line of P-2 is given up
    // for it.
    ASSERT_TRUE(waitUntil([&] { return cart().id() == first; }));
    openSavedCarts();
    pressRowAction(0, SavedCartRow::Action::remove);
    ASSERT_TRUE(waitUntil([&] { return shown("yesDialog"); }));
    click("yesDialogOk");
    ASSERT_TRUE(waitUntil([&] { return carts().savedCarts().empty(); }));
    // The deleted cart was the active one. The default cart takes its place, so the seller is not
    // left working on a cart that no longer exists.
    EXPECT_EQ(cart().id(), "active_cart");
    EXPECT_TRUE(cart().products().empty());
    click("savedCartsButton");
    EXPECT_TRUE(snackShows("Aucun panier trouvé"));
}

TEST_F(SellScreenDialogsTest, TheDenominationSheetOpensASessionAndKeepsItsCountsOnAFailure)
{
    // Outside the automatic mode the seller opens the register by hand, so without a session the
    // screen shows the closed page instead of the selling area.
    editSignedIn([&](ResultModel& record) { record.isAutomaticCashRegister = false; });
    // The names are set to see how they are joined in the request: "Koffi Awa", last name first.
    editSignedIn([&](ResultModel& record) { record.firstName = QStringLiteral("Awa"); });
    editSignedIn([&](ResultModel& record) { record.lastName = QStringLiteral("Koffi"); });
    open();
    ASSERT_TRUE(waitUntil([&] { return shown("noSessionBody"); }));
    EXPECT_EQ(find<QLabel>("closedRegisterLabel")->text(), "Caisse fermee");
    EXPECT_FALSE(shown("closeSessionButton"));
    EXPECT_FALSE(shown("sellingArea"));
    saveScreenshots(*root, QStringLiteral("sell_closed_register"));

    click("openSessionButton");
    ASSERT_TRUE(waitUntil([&] { return shown("cashCountSheet"); }));
    // Nothing is counted yet, so the sheet answers with a message. That no request left either is
    // checked further down, together with the missing terminal.
    click("cashCountValidate");
    EXPECT_TRUE(snackShows("Veuillez saisir au moins une coupure."));
    // Two notes of 10000 make 20000 and three of 500 make 1500, which gives the 21500 expected on
    // the sheet and in the request.
    click("cashCount_10000Plus");
    click("cashCount_10000Plus");
    // The field's present text is selected so that the typed 3 replaces it and is not added to it.
    find<QLineEdit>("cashCount_500Input")->selectAll();
    QTest::keyClicks(find<QLineEdit>("cashCount_500Input"), "3");
    // French groups with the narrow no-break space; the one currency label follows.
    EXPECT_EQ(find<QLabel>("cashCountTotal")->text(), QString::fromUtf8("21\u202F500\u00A0F\u00A0CFA"));
    saveScreenshots(*root, QStringLiteral("sell_denomination_sheet"));

    // The terminal is taken away while the sheet is open: the user record is read when the button
    // is pressed. It is put back afterwards so that the next attempts can be sent.
    editSignedIn([&](ResultModel& record) { record.deviceId = QString(); });
    click("cashCountValidate");
    EXPECT_TRUE(snackShows("Identifiant du terminal introuvable. Veuillez vous reconnecter."));
    EXPECT_EQ(requestsTo(kOpenSession), 0);
    editSignedIn([&](ResultModel& record) { record.deviceId = QStringLiteral("DEV-7"); });

    backend->on("POST", kOpenSession).reply(400, R"({"message":"Caisse indisponible"})");
    click("cashCountValidate");
    // The arrival of the request is not enough; the sheet must also have finished handling the
    // refusal before its fields are compared.
    ASSERT_TRUE(waitUntil([&] { return requestsTo(kOpenSession) == 1 && !find<CashCountSheet>("cashCountSheet")->isSubmitting(); }));
    EXPECT_TRUE(snackShows("Caisse indisponible")) << "the backend's own words";
    ASSERT_TRUE(shown("cashCountSheet"));
    EXPECT_EQ(find<QLineEdit>("cashCount_500Input")->text(), "3");
    EXPECT_EQ(find<CashCountSheet>("cashCountSheet")->total(), 21500);
    const rec::Json sent = lastRequestTo(*backend, "POST", kOpenSession).json();
    const rec::Json details = rec::Json::parse(R"([{"denomination": 10000, "count": 2}, {"denomination": 500, "count": 3}])");
    EXPECT_EQ(sent["openingAmount"], 21500);
    // A comparison with 21500 would also accept 21500.0, so the kind of number is checked
    // separately.
    EXPECT_TRUE(sent["openingAmount"].is_number_integer());
    // The details travel as text that itself contains JSON, so they are parsed a second time. They
    // list just the two denominations counted.
    ASSERT_TRUE(sent["denominationDetails"].is_string());
    EXPECT_EQ(rec::Json::parse(sent["denominationDetails"].get<std::string>()), details);
    EXPECT_EQ(sent["createdBy"], "Koffi Awa");
    EXPECT_EQ(sent["deviceId"], "DEV-7");
    // The counts are in local storage although the backend refused the opening.
    EXPECT_EQ(rec::Json::parse(QCoro::waitFor(LocalStorage(StorageKeys::sessionDenominationDetails).getData()).toString().toStdString()),
              details);

    backend->on("POST", kOpenSession).reply(200, R"({"id":"CS-2","deviceId":"DEV-7","openingAmount":21500,"status":"Open"})");
    // The sheet kept its counts, so the second attempt needs only the button.
    click("cashCountValidate");
    ASSERT_TRUE(waitUntil([&] { return !shown("cashCountSheet"); }));
    EXPECT_TRUE(snackShows("Session ouverte"));
    EXPECT_TRUE(waitUntil([&] { return shown("sellingArea") && shown("closeSessionButton"); }));
    EXPECT_EQ(registerOf(*screen).currentSession()->id, "CS-2");
    // The session opened here is the application's one register state at once.
    CashRegisterSessionProvider& holder = RootRegistry::of(main)->get<CashRegisterSessionProvider>();
    ASSERT_TRUE(holder.currentSession());
    EXPECT_EQ(holder.currentSession()->id, "CS-2");
}

// An opening or a closing whose reply is lost is checked against the current session, asked
// again: the screen shows the session as the backend holds it; without an answer the action is
// not confirmed and its sheet sends nothing again.
TEST_F(SellScreenDialogsTest, AnOpeningOrAClosingWithoutAnAnswerIsCheckedAgainstTheCurrentSession)
{
    editSignedIn([&](ResultModel& record) { record.isAutomaticCashRegister = false; });
    open();
    ASSERT_TRUE(waitUntil([&] { return shown("noSessionBody"); }));

    // Opened after all: the selling body, and the session the backend holds.
    backend->on("POST", kOpenSession).closeWithoutAnswer();
    backend->on("GET", kCurrentSession).reply(200, R"({"id":"CS-2","deviceId":"DEV-7","openingAmount":10000,"status":"Open"})");
    click("openSessionButton");
    ASSERT_TRUE(waitUntil([&] { return shown("cashCountSheet"); }));
    click("cashCount_10000Plus");
    click("cashCountValidate");
    ASSERT_TRUE(waitUntil([&] { return !shown("cashCountSheet"); }));
    // The lost answer led to a look-up of the current session, not to a second opening. The id
    // CS-2 can only have come from that look-up.
    EXPECT_EQ(requestsTo(kOpenSession), 1);
    EXPECT_TRUE(snackShows("Session ouverte"));
    ASSERT_TRUE(registerOf(*screen).hasOpenSession());
    EXPECT_EQ(registerOf(*screen).currentSession()->id, "CS-2");
    EXPECT_TRUE(waitUntil([&] { return shown("sellingArea") && shown("closeSessionButton"); }));

    // No answer to the check either: not confirmed, nothing sent again from the sheet.
    backend->on("POST", kCloseSession).closeWithoutAnswer();
    // From here the look-up fails as well, so nothing can tell whether the register was closed.
    backend->on("GET", kCurrentSession).closeWithoutAnswer();
    click("closeSessionButton");
    ASSERT_TRUE(waitUntil([&] { return shown("closeSessionSheet"); }));
    auto* sheet = find<SessionAmountSheet>("closeSessionSheet");
    ASSERT_NE(sheet, nullptr);
    submit("closeSessionSheetAmount", "10000", "closeSessionSheetValidate");
    ASSERT_TRUE(waitUntil([&] {
        // The pauses run on the test's clock, so each round of the polling moves it on by 400 ms
        // and the checks run out without a real wait.
        clock.advance(std::chrono::milliseconds(400)); // the pauses between the checks
        return sheet->isUnconfirmed() && !sheet->isSubmitting();
    }));
    EXPECT_TRUE(waitUntil([&] {
        // Compares the beginning only, as the message goes on with the time until which the check
        // runs.
        for (SnackBarMessage* message : root->navigator().findChildren<SnackBarMessage*>())
            if (message->text().startsWith(QStringLiteral("La fermeture de la caisse est en cours de vérification jusqu'à")))
                return true;
        return false;
    }));
    EXPECT_FALSE(find("closeSessionSheetValidate")->isEnabled());
    // Both ways to send again are tried, the button and Enter in the amount field. The button is
    // disabled, so Qt ignores the click; the count of requests stays at one.
    find("closeSessionSheetValidate")->click();
    QTest::keyClick(find<QLineEdit>("closeSessionSheetAmount"), Qt::Key_Return);
    EXPECT_FALSE(sheet->isSubmitting());
    EXPECT_EQ(requestsTo(kCloseSession), 1);
    // An unconfirmed closing leaves the session as it was known: the register counts as open until
    // an answer says otherwise.
    EXPECT_EQ(registerOf(*screen).currentSession()->id, "CS-2");
    QTest::keyClick(find<QLineEdit>("closeSessionSheetAmount"), Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return !shown("closeSessionSheet"); }));
    // While it is unknown, "Fermer" opens no sheet: nothing contradicting it is sent.
    click("closeSessionButton");
    EXPECT_FALSE(shown("closeSessionSheet"));

    // Closed after all, as a look-up finds it: no session now, the closed-register page, and no
    // second close sent; the summary went with the reply.
    backend->on("GET", kCurrentSession).reply(404);
    // The closing is held in the record under "register". This entry is what keeps the sheet from
    // opening again, and its id is what the check below is given.
    const std::optional<UnsettledWrite> held = UnsettledWrites::instance().on(QStringLiteral("register"));
    ASSERT_TRUE(held);
    // Runs the check at once and not at its next turn. The backend now answers 404, meaning no
    // current session, which for a closing means that it was carried out.
    EXPECT_EQ(QCoro::waitFor(UnsettledWriteChecker::instance().checkNow(held->id)).outcome, WriteOutcome::done);
    EXPECT_TRUE(waitUntil([&] { return shown("noSessionBody"); }));
    EXPECT_FALSE(registerOf(*screen).hasOpenSession());
    EXPECT_EQ(requestsTo(kCloseSession), 1);
    EXPECT_FALSE(shown("sessionSummaryDialog"));
}

TEST_F(SellScreenDialogsTest, ClosingSendsTheCountedAmountAndShowsTheSummary)
{
    editSignedIn([&](ResultModel& record) { record.isAutomaticCashRegister = false; });
    open();
    backend->on("GET", kCurrentSession).reply(200, R"({"id":"CS-1","deviceId":"DEV-7","openingAmount":21500,"status":"Open"})");
    // The session is answered only after the screen was opened, so it has to be loaded explicitly.
    QCoro::waitFor(_loadSession(*screen));
    EXPECT_FALSE(registerLoading(*screen));
    ASSERT_TRUE(waitUntil([&] { return shown("closeSessionButton") && shown("sellingArea"); }));

    // A refusal keeps the sheet and what was typed; a whole amount is sent whole, blank notes not at all.
    click("closeSessionButton");
    ASSERT_TRUE(waitUntil([&] { return shown("closeSessionSheet"); }));
    EXPECT_EQ(submit("closeSessionSheetAmount", "12a", "closeSessionSheetValidate"), "Montant invalide : chiffres seulement (ex. 1 500)");
    EXPECT_EQ(submit("closeSessionSheetAmount", "12500,5", "closeSessionSheetValidate"), "Montant entier attendu : le F CFA n'a pas de centimes");
    // Both wrong amounts were stopped in the sheet, before any request.
    EXPECT_EQ(requestsTo(kCloseSession), 0);
    backend->on("POST", kCloseSession).reply(400, R"({"message":"Caisse indisponible"})");
    find<QPlainTextEdit>("closeSessionSheetNotes")->setPlainText("   ");
    EXPECT_EQ(submit("closeSessionSheetAmount", "12500", "closeSessionSheetValidate"), "");
    ASSERT_TRUE(waitUntil([&] { return requestsTo(kCloseSession) == 1; }));
    EXPECT_TRUE(snackShows("Caisse indisponible"));
    // The whole body is compared, so a "notes" key for the three spaces would make this fail.
    EXPECT_EQ(lastRequestTo(*backend, "POST", kCloseSession).json(), rec::Json::parse(R"({"closingAmount": 12500})"));
    EXPECT_TRUE(lastRequestTo(*backend, "POST", kCloseSession).json()["closingAmount"].is_number_integer());
    EXPECT_TRUE(shown("closeSessionSheet"));
    EXPECT_EQ(find<QLineEdit>("closeSessionSheetAmount")->text(), "12500");
    // A refused closing must not end the session: the screen still knows it and the sheet can be
    // used again.
    EXPECT_TRUE(registerOf(*screen).hasOpenSession());
    saveScreenshots(*root, QStringLiteral("sell_close_session_sheet"));

    // A grouped amount is sent as the amount; a summary without the closing amount shows 0.
    rec::Json summary = rec::parse(readFixture(QStringLiteral("pos/cash_register_summary.json")));
    // With no closing amount in the answer, the summary has to show 0 and not an empty or missing
    // line.
    summary.erase("closingAmount");
    backend->on("POST", kCloseSession).reply(200, rec::dumpUtf8(summary));
    find<QPlainTextEdit>("closeSessionSheetNotes")->setPlainText("  Fin de journée ");
    // The space is taken as grouping, so "12 501" is sent as 12501. The amount differs from the
    // earlier 12500, which tells the two requests apart; the notes lose the spaces around them.
    EXPECT_EQ(submit("closeSessionSheetAmount", "12 501", "closeSessionSheetValidate"), "");
    ASSERT_TRUE(waitUntil([&] { return shown("sessionSummaryDialog"); }));
    EXPECT_EQ(lastRequestTo(*backend, "POST", kCloseSession).json(), rec::Json::parse(R"({"closingAmount": 12501, "notes": "Fin de journée"})"));
    EXPECT_EQ(find<QLabel>("sessionSummary_closing")->text(), QString::fromUtf8("Fermeture : 0\u00A0F\u00A0CFA"));
    // The session has ended as soon as the answer is there, while the summary is still on screen.
    EXPECT_FALSE(registerOf(*screen).hasOpenSession());
    saveScreenshots(*root, QStringLiteral("sell_session_summary"));
    click("sessionSummaryOk");
    ASSERT_TRUE(waitUntil([&] { return !shown("sessionSummaryDialog") && shown("noSessionBody"); }));
    EXPECT_FALSE(shown("closeSessionButton"));

    // A refused sign-in returns to the login screen, and says why.
    knowSession();
    // The register was closed above, so a session is given to the screen again first; without one
    // there would be no button to press.
    backend->on("POST", kCloseSession).reply(401, "{}");
    click("closeSessionButton");
    ASSERT_TRUE(waitUntil([&] { return shown("closeSessionSheet"); }));
    submit("closeSessionSheetAmount", "100", "closeSessionSheetValidate");
    EXPECT_TRUE(waitUntil([&] {
        QWidget* page = root->navigator().currentPage();
        // The current page may be null, so it is checked before its name is read.
        return page && page->objectName().startsWith("loginScreen");
    }));
    EXPECT_TRUE(snackShows(QStringLiteral("Votre session a expiré. Reconnectez-vous pour continuer.")));
}

TEST_F(SellScreenDialogsTest, AProformaPrintsTheCartRoundedUpWithoutACopyAndLeavesTheSaleAlone)
{
    TicketAndOfficeQueues queues;
    queues.start(kTicketQueue, QStringLiteral("office-laserjet"));
    // Without a print server on the machine there is nothing to print to, so the test is skipped
    // and not failed. A server that is there but does not start is a failure.
    if (queues.isCupsMissing())
        GTEST_SKIP() << "cupsd is not installed (scripts/setup.sh installs it)";
    ASSERT_TRUE(queues.isReady()) << queues.error().toStdString();
    QCoro::waitFor(WindowsRawPrinterService::setPreferredPrinter(kTicketQueue));
    // Copies are switched on for this user, and the assertion below makes sure of it. Otherwise
    // the missing copy of the proforma would prove nothing.
    backend->on("GET", kApi + "Beneficiarys/GetAllowedDoublePrintValue").reply(200, "true");
    open();
    DoublePrintProvider& doublePrint = RootRegistry::of(main)->get<DoublePrintProvider>();
    QCoro::waitFor(doublePrint.loadDoubleImpression());
    ASSERT_TRUE(doublePrint.doubleImpression());

    cart().addProduct(cartLine("P-1", 1, 1250.4));
    // "Devis" is saved with P-1 alone and the default cart then gets P-2. The ticket can therefore
    // show which of the two carts was printed.
    carts().saveActiveCartAsProforma(QStringLiteral("Devis"));
    carts().setDefaultAsActive();
    cart().addProduct(cartLine("P-2", 2, 800));
    // Stands for the request of an earlier sale, two units at 800, which printing a proforma must
    // not replace.
    CreateTransactionModel pending;
    pending.transactionTypeCode = QStringLiteral("01");
    pending.amount = 1600;
    pending.salesProducts = cart().products();
    screen->state().lastSale().setPendingRequest(pending);

    openSavedCarts();
    pressRowAction(0, SavedCartRow::Action::print);
    EXPECT_FALSE(shown("savedCartsList"));
    // Rounded up, not to the nearest: 1250.4 gives 1251, where ordinary rounding would give 1250.
    EXPECT_EQ(screen->state().proformaTotal(), 1251);
    const QByteArray ticket = nextJob(queues.ticketDevice());
    EXPECT_TRUE(ticket.contains("PROFORMA")) << ticket.toStdString();
    EXPECT_TRUE(ticket.contains("1 251")) << ticket.toStdString();
    EXPECT_FALSE(ticket.contains("P-2"));
    // Waits for a second job and expects none, so this step takes its full time whenever the test
    // passes.
    EXPECT_FALSE(waitUntil([&] { return queues.ticketDevice().hasPendingConnections(); }, 1500))
        << "no copy of a proforma";
    EXPECT_EQ(screen->state().lastSale().pendingRequest(), pending);
    ASSERT_EQ(carts().savedCarts().size(), 1u);
    EXPECT_EQ(carts().savedCarts()[0]->products().size(), 1u);
    EXPECT_EQ(cart().products().size(), 1u);
    EXPECT_EQ(cart().id(), "active_cart");

    // A print that fails, and a user who may not print, leave the sale request as it was.
    PosCartNotifier& saved = *carts().savedCarts()[0];
    QCoro::waitFor(WindowsRawPrinterService::setPreferredPrinter(QStringLiteral("pos-not-installed")));
    // The printer named just before is not installed, so the print reports failure and the request
    // of the sale must still be there.
    EXPECT_FALSE(QCoro::waitFor(_printProforma(*screen, saved)));
    EXPECT_EQ(screen->state().lastSale().pendingRequest(), pending);
    // The working printer is put back first, so that the next refusal comes from the user's
    // missing role and not from the printer.
    QCoro::waitFor(WindowsRawPrinterService::setPreferredPrinter(kTicketQueue));
    editSignedIn([&](ResultModel& record) { record.tpeRole.reset(); });
    EXPECT_FALSE(QCoro::waitFor(_printProforma(*screen, saved)));
    EXPECT_TRUE(snackShows("Impression non autorisée."));
    EXPECT_FALSE(queues.ticketDevice().hasPendingConnections());
    EXPECT_EQ(screen->state().lastSale().pendingRequest(), pending);
}

// ---- a sale's start: the register state and the sales whose outcome is unknown ------------------

// The register closed on another screen while the payment dialog was open: the choice records no
// sale, the cart stays, and the seller is told why.
TEST_F(SellScreenDialogsTest, ARegisterClosedElsewhereWhileThePaymentDialogIsOpenRecordsNoSale)
{
    editSignedIn([&](ResultModel& record) { record.isAutomaticCashRegister = false; });
    // Scripted before the screen opens, as the screen loads the current session while opening.
    backend->on("GET", kCurrentSession).reply(200, R"({"id":"CS-2","deviceId":"DEV-7","openingAmount":10000,"status":"Open"})");
    open();
    ASSERT_TRUE(waitUntil([&] { return shown("sellingArea") && registerOf(*screen).hasOpenSession(); }));
    cart().addProduct(cartLine("P-1", 1, 1500));
    QCoreApplication::processEvents();
    // The Sell button has two versions, one for the narrow layout; whichever is on screen is
    // pressed.
    click(shown("sellButton") ? "sellButton" : "sellButtonNarrow");
    ASSERT_TRUE(waitUntil([&] { return shown("paymentDialog"); }));

    // The session is removed from the application's shared state behind the open dialog, as
    // another screen would do it. The register therefore has to be looked at again when a payment
    // is chosen, not just when the dialog opens.
    RootRegistry::of(main)->get<CashRegisterSessionProvider>().takeSession(std::nullopt); // the history's "Fermer"
    click("paymentCash");
    EXPECT_TRUE(snackShows("La caisse a été fermée : la vente n'est pas enregistrée. Ouvrez une session pour vendre."));
    EXPECT_EQ(cart().products().size(), 1u);
    EXPECT_FALSE(screen->state().lastSale().pendingRequest()) << "no sale request made";
    EXPECT_EQ(requestsTo(kCreate), 0);
    // The attempt must release the submitting state, or the dialog would stay blocked after the
    // refusal.
    EXPECT_TRUE(waitUntil([&] { return !screen->state().paymentProgress().isSubmitting(); }));
}

// A sale of this cart whose outcome is unknown holds its Sell button (it says until when it is
// checked, and pressing it sends nothing); another cart's holds a new cart until the seller
// confirms knowingly: Enter keeps the safe choice.
TEST_F(SellScreenDialogsTest, EarlierSalesStillUnknownHoldTheSellButton)
{
    open();
    const auto sellButton = [&] { return shown("sellButton") ? "sellButton" : "sellButtonNarrow"; };
    // Puts a sale straight into the record, as if it had been sent and no answer had come, so no
    // request is made. The target is worked out from the lines, which is how a cart holding the
    // same lines is recognised.
    const auto unknownSale = [&](const std::vector<SaleProduct>& lines) {
        CartSaleSent sent;
        sent.typeCode = QStringLiteral("04");
        sent.cartLines = lines;
        sent.lines = lines;
        sent.total = 1500;
        sent.since = QDateTime::currentDateTimeUtc();
        UnsettledWrites& record = UnsettledWrites::instance();
        // The sale is entered first because markUnknown() needs the id that this returns.
        const std::optional<qint64> id = record.enter(CartSaleWrite::kind, cartSaleTarget(lines), sent.toIdentity());
        record.markUnknown(*id);
    };

    // This cart's sale is unknown.
    cart().addProduct(cartLine("P-1", 1, 1500));
    unknownSale(cart().products());
    QCoreApplication::processEvents();
    ASSERT_TRUE(waitUntil([&] { return find(sellButton())->text().startsWith(QStringLiteral("Vérification jusqu'à ")); }));
    click(sellButton());
    // The same products may be the next customer's: the seller is asked, and Enter keeps the safe
    // choice (nothing sold).
    ASSERT_TRUE(waitUntil([&] { return shown("sellAgainDialog"); }));
    QTest::keyClick(find<QWidget>("sellAgainDialog"), Qt::Key_Return);
    EXPECT_TRUE(waitUntil([&] {
        return !screen->state().paymentProgress().isPaymentDialogOpen() && find(sellButton())->toolTip().contains("en cours de vérification");
    }));
    EXPECT_FALSE(shown("paymentDialog"));
    saveScreenshots(*root, QStringLiteral("sell_screen_sale_being_checked"));

    // Another cart: asked first, "Non" by default.
    cart().addProduct(cartLine("P-2", 1, 800));
    QCoreApplication::processEvents();
    // One more line makes this a different cart from the recorded one, so the button has its usual
    // text again. The question still comes, because the earlier sale is not settled.
    EXPECT_EQ(find(sellButton())->text(), "Vendre");
    click(sellButton());
    ASSERT_TRUE(waitUntil([&] { return shown("sellAgainDialog"); }));
    QTest::keyClick(find<QWidget>("sellAgainDialog"), Qt::Key_Return);
    // The question must be gone and the payment state released before the button is pressed again
    // below.
    ASSERT_TRUE(waitUntil([&] { return !shown("sellAgainDialog") && !screen->state().paymentProgress().isPaymentDialogOpen(); }));
    EXPECT_FALSE(shown("paymentDialog"));
    EXPECT_EQ(cart().products().size(), 2u);

    click(sellButton());
    ASSERT_TRUE(waitUntil([&] { return shown("sellAgainDialog"); }));
    click("sellAgainYes");
    EXPECT_TRUE(waitUntil([&] { return shown("paymentDialog"); })) << "sold knowingly";
    // Agreeing only leads to the payment dialog; a sale is sent after a payment is chosen there.
    EXPECT_EQ(requestsTo(kCreate), 0);
}

// A cart saved aside through the save dialog while its sale is being checked is marked in the
// saved carts; once the checker finds that sale recorded it leaves them, and cannot be loaded and
// sold a second time.
TEST_F(SellScreenDialogsTest, ACartSavedAsideWhileItsSaleIsCheckedIsMarkedThenLeavesOnceTheSaleIsFound)
{
    open();
    cart().addProduct(cartLine("P-1", 2, 1500));
    CartSaleSent sent;
    sent.typeCode = QStringLiteral("04");
    sent.cartLines = cart().products();
    sent.lines = sent.cartLines;
    // Two units at 1500.
    sent.total = 3000;
    // Names the cart the sale came from. It is the default cart here, whose id changes when it is
    // saved, so the mark has to move to the saved cart.
    sent.cartId = cart().id();
    UnsettledWrites& record = UnsettledWrites::instance();
    const std::optional<qint64> id = record.enter(CartSaleWrite::kind, cartSaleTarget(sent.cartLines), sent.toIdentity());
    ASSERT_TRUE(id);
    record.markUnknown(*id);

    click("saveCartButton");
    ASSERT_TRUE(waitUntil([&] { return shown("saveCartDialog"); }));
    find<QLineEdit>("cartNameField")->setText("Table 5");
    click("saveCartConfirm");
    ASSERT_TRUE(waitUntil([&] { return !shown("saveCartDialog") && carts().savedCarts().size() == 1u; }));
    // The id is copied because the cart itself is removed later and has to be looked up again to
    // see that it has gone.
    const QString saved = carts().savedCarts().front()->id();
    // The saved cart carries the id of the sale being checked. This link is what lets the result
    // find the cart again under its new id.
    EXPECT_EQ(carts().savedCarts().front()->unsettledSale(), *id);
    openSavedCarts();
    auto* list = find<QListView>("savedCartsList");
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(list->model()->index(0, 0).data().toString().contains(QStringLiteral("en vérification")))
        << list->model()->index(0, 0).data().toString().toStdString();
    saveScreenshots(*root, QStringLiteral("sell_saved_cart_of_a_sale_being_checked"));
    // Closes the list through the navigator, so that the button can be pressed again once the cart
    // has gone.
    root->navigator().popRoute(find<QWidget>("savedCartsDialog"));
    ASSERT_TRUE(waitUntil([&] { return !shown("savedCartsList"); }));

    // The checker finds the sale: what follows it is kept, then the sale leaves the record.
    const std::optional<UnsettledWrite> write = record.find(*id);
    // The entry is fetched before the sale is judged, since settling it takes it out of the
    // record. keepFollowUp() comes first for the same reason: it needs the entry and the answer.
    ASSERT_TRUE(write);
    const rec::Json answer = rec::parse(QString::fromUtf8(recordedSaleAnswer(QStringLiteral("SRV-5"), QStringLiteral("R-5"))));
    record.keepFollowUp(*write, answer);
    record.judge(*id, WriteOutcome::done, answer);
    // Removing the cart follows from the settled sale and does not happen within the call, so it
    // is polled for by id.
    ASSERT_TRUE(waitUntil([&] { return carts().savedCart(saved) == nullptr; })) << "the sold cart stays among the saved carts";
    click("savedCartsButton");
    EXPECT_TRUE(snackShows("Aucun panier trouvé"));
    // The follow-up is dropped once it has been carried out; one that stayed would still be
    // waiting to be handled.
    EXPECT_TRUE(record.followUps().empty());
    EXPECT_EQ(requestsTo(kCreate), 0);
}
