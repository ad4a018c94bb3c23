/*
 * Checks the point-of-sale cart in two layers: PosCartNotifier with its lines, totals and limits,
 * and PosCartManager with its active and saved carts and their storage. A cart announces its
 * changes, and the manager passes them on and writes the carts later, once per turn of the event
 * loop. The totals tests share the process-wide PosTaxes, which is emptied after each of them. The
 * manager tests go through storedCarts, which lets the pending write happen before it reads.
 */
#include "app/presentation/state/pos_cart_manager.h"
#include "app/presentation/state/pos_cart_notifier.h"

#include "app/data/local_storage.h"
#include "app/data/storage_keys.h"
#include "app/presentation/state/pos_taxes.h"
#include "app/utils/globals.h"
#include "support/cart_lines.h"
#include "support/log_capture.h"
#include "support/temp_store.h"

#include <QCoreApplication>
#include <QUuid>

#include <qcoro/qcorotask.h>

#include <gtest/gtest.h>

#include <limits>
#include <memory>

namespace {

// With fixed the value is an amount, otherwise a percentage: tax("TVA", false, 10) takes 240 on a
// subtotal of 2400.
TaxModel tax(const char* code, bool fixed, rec::Number value, bool applied = true)
{
    TaxModel t;
    t.code = QString::fromLatin1(code);
    t.isFixAmount = fixed;
    t.taxeValue = value;
    t.isApply = applied;
    return t;
}

// The stored carts once every write asked for so far is on disk.
rec::Json storedCarts()
{
    QCoreApplication::processEvents(); // the write folded into this turn is handed over
    // Blocks until the writer is done; reading before that could return the carts as they were.
    LocalStorage::waitForPendingWrites();
    const QVariant stored = QCoro::waitFor(LocalStorage(StorageKeys::posSavedCarts).getData());
    // Null when nothing was ever stored, which differs from a stored text without carts.
    return stored.isValid() ? rec::parse(stored.toString()) : rec::Json();
}

// Puts carts in the store as an earlier run would have left them; call it before building the
// manager that is to read them.
void storeCarts(const std::string& json)
{
    QCoro::waitFor(LocalStorage(StorageKeys::posSavedCarts).setData(QString::fromStdString(json)));
}

// Keeps the manager's order, so a comparison also checks the order of the saved carts.
QStringList savedIds(const PosCartManager& manager)
{
    QStringList ids;
    for (const PosCartNotifier* cart : manager.savedCarts())
        ids << cart->id();
    return ids;
}

} // namespace

class PosCartTotalsTest : public ::testing::Test {
protected:
    // The taxes live in one shared instance, and those left by one test would be added to the
    // totals of the next.
    void TearDown() override { PosTaxes::instance().clear(); }
};

TEST_F(PosCartTotalsTest, TotalsFollowTheAppliedTaxesOnly)
{
    struct Case {
        const char* name;
        std::vector<SaleProduct> lines;
        std::optional<std::vector<TaxModel>> merchantTaxes; // none: not loaded
        double subtotal;
        double taxes;
        int items;
    };
    // On 2400 these give 240 + 500 = 740; on an empty cart the percentage gives 0 and the fixed
    // 500 stays.
    const std::vector<TaxModel> tenAndFixed = {tax("TVA", false, 10), tax("TIMBRE", true, 500)};
    // The item count adds the quantities before rounding: 0.4 + 0.4 = 0.8 gives 1, where rounding
    // each line first would give 0 or 2. A promotional price replaces the normal one even at 0, so
    // three units at promo 0 cost nothing but still count as 3 items.
    const std::vector<Case> cases = {
        {"2 x 1500 at promo 1200", {cartLine("A", 2, 1500, 1200.0)}, std::nullopt, 2400, 0, 2},
        {"10 % and 500 on 2400", {cartLine("A", 2, 1500, 1200.0)}, tenAndFixed, 2400, 740, 2},
        {"empty cart: the fixed taxes", {}, tenAndFixed, 0, 500, 0},
        {"promo 0 counts 0", {cartLine("A", 3, 1500, 0.0)}, std::nullopt, 0, 0, 3},
        {"1.5 + 1 -> 3", {cartLine("A", 1.5, 100), cartLine("B", 1, 100)}, std::nullopt, 250, 0, 3},
        {"0.4 + 0.4 -> 1", {cartLine("A", 0.4, 100), cartLine("B", 0.4, 100)}, std::nullopt, 80, 0, 1},
        {"isApply false is neither charged nor sent",
         {cartLine("A", 1, 1000)},
         std::vector<TaxModel>{tax("TVA", false, 18, false), tax("TIMBRE", true, 500)},
         1000,
         500,
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Taken or cleared in every round, so the taxes of the row before do not carry over.
        if (c.merchantTaxes)
            PosTaxes::instance().take(*c.merchantTaxes);
        else
            PosTaxes::instance().clear();
        PosCartNotifier cart(QStringLiteral("active_cart"), QStringLiteral("Active Cart"), c.lines);
        EXPECT_DOUBLE_EQ(cart.totalPrice(), c.subtotal);
        EXPECT_DOUBLE_EQ(cart.taxes(), c.taxes);
        EXPECT_DOUBLE_EQ(cart.bigTotal(), c.subtotal + c.taxes);
        EXPECT_EQ(cart.itemsCount(), c.items);
    }
    // What is charged and what is declared come from the same list.
    PosTaxes::instance().take({tax("TVA", false, 18, false), tax("TIMBRE", true, 500)});
    EXPECT_EQ(TaxModel::codesOf(*PosTaxes::instance().appliedTaxes()), QStringList{QStringLiteral("TIMBRE")});
}

TEST_F(PosCartTotalsTest, EditsReplaceTheLineInPlaceAndAnnounceOnce)
{
    PosCartNotifier cart(QStringLiteral("active_cart"), QStringLiteral("Active Cart"));
    int announcements = 0;
    QObject::connect(&cart, &PosCartNotifier::changed, [&announcements] { ++announcements; });
    SaleProduct deposit = cartLine("B", 1, 300);
    deposit.withConsigne = true;
    deposit.unitDeposit = 250.0;
    cart.addProduct(cartLine("A", 1, 1000, 800.0));
    cart.addProduct(deposit);
    cart.updateProduct(1, 4);
    // Compared with a copy of the line put in, so a lost deposit or any other changed field would
    // show.
    EXPECT_EQ(cart.products()[1], deposit.copyWith(std::nullopt, rec::Number(4))) << "only the quantity changes";
    // Changes the normal price from 1000 to 1200; the unit is still sold at its promotion of 800.
    cart.updateProductPrice(0, 1200);
    EXPECT_DOUBLE_EQ(PosCartNotifier::unitPrice(cart.products()[0]), 800) << "the promotional price stays";
    // Two additions, one quantity and one price: four edits, four signals.
    EXPECT_EQ(announcements, 4);

    struct Case {
        rec::Number quantity;
        std::optional<double> left; // none: the line is removed
    };
    // The second argument is the quantity the line has now, not the amount to take off: one unit
    // goes, so 2.5 leaves 1.5, while 1 and 0.5 leave nothing above zero and the line is removed.
    for (const Case& c : {Case{1, std::nullopt}, Case{2.5, 1.5}, Case{0.5, std::nullopt}}) {
        SCOPED_TRACE(c.quantity.toDouble());
        cart.setProducts({cartLine("Q", c.quantity, 100)});
        cart.removeQuantity(0, c.quantity);
        if (c.left)
            EXPECT_DOUBLE_EQ(cart.products().at(0).quantity.toDouble(), *c.left);
        else
            EXPECT_TRUE(cart.products().empty());
    }
    cart.setProducts({cartLine("Q", 0.5, 100)});
    // Again the present quantity, to which one unit is added: 0.5 becomes 1.5.
    cart.addQuantity(0, 0.5);
    EXPECT_DOUBLE_EQ(cart.products()[0].quantity.toDouble(), 1.5);
}

TEST_F(PosCartTotalsTest, AmountsThatAreNotRealNeverMakeALine)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    PosCartNotifier cart(QStringLiteral("active_cart"), QStringLiteral("Active Cart"));
    int announcements = 0;
    QObject::connect(&cart, &PosCartNotifier::changed, [&announcements] { ++announcements; });
    LogCapture logs;
    SaleProduct badDeposit = cartLine("D", 1, 300);
    badDeposit.unitDeposit = -250.0;
    // Each line has one bad amount. Finite and positive is not enough: 1e300 is too large, and a
    // price of 1e-9 or a promotion of 0.5 is too small.
    const struct {
        const char* name;
        SaleProduct line;
    } refused[] = {
        {"negative price", cartLine("N", 2, -5)},
        {"negative promotion", cartLine("P", 1, 100, -1.0)},
        {"negative quantity", cartLine("Q", -3, 100)},
        {"price not a number", cartLine("X", 1, nan)},
        {"infinite price", cartLine("I", 1, inf)},
        {"price beyond any amount", cartLine("B", 1, 1e300)},
        {"quantity of 1e308", cartLine("H", 1e308, 100)},
        {"price below the franc", cartLine("T", 1, 1e-9)},
        {"promotion below the franc", cartLine("U", 1, 100, 0.5)},
        {"negative deposit", badDeposit},
    };
    for (const auto& c : refused) {
        // The cart is shared by all the rows and must stay empty throughout.
        cart.addProduct(c.line);
        EXPECT_TRUE(cart.products().empty()) << c.name;
    }
    // A refused line changes nothing, so listeners are not told of a change.
    EXPECT_EQ(announcements, 0);
    EXPECT_TRUE(logs.contains(QStringLiteral("cart line refused")));

    // Edits of a good line cannot make it bad; a stored cart loses its bad lines.
    cart.addProduct(cartLine("A", 2, 250));
    // Unlike a bad line in addProduct, a bad edit finds a line already there: it is ignored, and
    // the line keeps its quantity and price.
    cart.updateProduct(0, rec::Number(1e308));
    cart.updateProductPrice(0, -5);
    cart.updateProductPrice(0, nan);
    EXPECT_EQ(cart.products().front(), cartLine("A", 2, 250));
    cart.setProducts({cartLine("A", 2, 250), cartLine("N", 2, -5), cartLine("C", 0.5, 1000)});
    ASSERT_EQ(cart.products().size(), 2u);
    // The line at -5 is dropped and the others stay: 2 x 250 + 0.5 x 1000 = 1000, and 2.5 units
    // count as 3 items.
    EXPECT_DOUBLE_EQ(cart.totalPrice(), 1000);
    EXPECT_EQ(cart.itemsCount(), 3);
    // A stored line of a cart whose amount is no amount does not read: the cart is not restored
    // (the restore skips it, its others stay), never read with another price.
    for (const char* line : {R"({"Productid":"A","Quantity":1e308,"ProductAmount":10})", R"({"Productid":"A","Quantity":1,"ProductAmount":-5,"SellingPrice":10})",
                             R"({"Productid":"A","Quantity":1,"ProductAmount":1e308})"}) {
        // The second line is good, so the throw shows that one bad line is enough to refuse the
        // whole cart.
        const rec::Json stored = {{"products", rec::Json::array({rec::Json::parse(line), rec::Json::parse(R"({"Productid":"B","Quantity":2,"ProductAmount":10})")})}};
        // fromMap gives the caller a cart to delete; the delete only runs if the expected throw
        // does not come.
        EXPECT_THROW(delete PosCartNotifier::fromMap(stored), rec::TypeError) << line;
    }
}

// A unit is sold at the price shown where it was picked: the line of the product at those prices
// takes it, a line at other prices (set by the seller, or kept from an earlier catalogue) stays.
TEST_F(PosCartTotalsTest, AUnitIsAddedAtThePriceItIsOfferedAt)
{
    PosCartNotifier cart(QStringLiteral("active_cart"), QStringLiteral("Active Cart"));
    // The result tells what happened to the unit: false when it opened a new line, true when an
    // existing line took it.
    EXPECT_FALSE(cart.addOneOf(cartLine("A", 1, 2500)));
    EXPECT_TRUE(cart.addOneOf(cartLine("A", 1, 2500)));
    ASSERT_EQ(cart.products().size(), 1u);
    EXPECT_EQ(cart.products()[0].quantity.toDouble(), 2);

    cart.setProducts({cartLine("A", 1, 2200)});
    EXPECT_FALSE(cart.addOneOf(cartLine("A", 1, 2500)));
    ASSERT_EQ(cart.products().size(), 2u);
    EXPECT_EQ(cart.products()[0], cartLine("A", 1, 2200));
    EXPECT_EQ(cart.products()[1], cartLine("A", 1, 2500));
    // Both lines count at their own price: 2200 + 2500 = 4700.
    EXPECT_DOUBLE_EQ(cart.totalPrice(), 4700);
    // A promotion and a deposit are prices too.
    EXPECT_FALSE(cart.addOneOf(cartLine("A", 1, 2500, 2000)));
    SaleProduct withDeposit = cartLine("A", 1, 2500);
    withDeposit.withConsigne = true;
    withDeposit.unitDeposit = 500.0;
    EXPECT_FALSE(cart.addOneOf(withDeposit));
    EXPECT_TRUE(cart.addOneOf(withDeposit));
    // Four lines, not five: 2200, 2500, 2500 with promotion 2000, and 2500 with deposit 500, the
    // last holding two units.
    EXPECT_EQ(cart.products().size(), 4u);
}

TEST_F(PosCartTotalsTest, ACatalogueRecordWithAmountsThatAreNotRealCannotBeSold)
{
    // A record the reader refuses (an amount beyond what the application holds) is never sold either.
    const auto sellable = [](const char* json) {
        // A record that cannot be read and one that isSellable turns down both give false.
        try {
            return PosCartNotifier::isSellable(ProductModel::fromMap(rec::Json::parse(json)));
        } catch (const std::exception&) {
            return false;
        }
    };
    // The stock does not decide: a record with quantity 0 or -3 can be sold, and so can one priced
    // 0. Amounts out of range and an isSellable of false rule it out; a record without that field
    // counts as sellable.
    const struct {
        const char* record;
        bool sellable;
    } cases[] = {
        {R"({"productid":"A","sellingprice":1500,"quantity":12})", true},
        {R"({"productid":"A","sellingprice":0,"quantity":0})", true},
        {R"({"productid":"A","sellingprice":1500,"quantity":-3})", true},
        {R"({"productid":"A","sellingprice":-5,"quantity":3})", false},
        {R"({"productid":"A","sellingprice":1500,"discountPrice":-1,"quantity":3})", false},
        {R"({"productid":"A","sellingprice":1e300,"quantity":3})", false},
        {R"({"productid":"A","sellingprice":1500,"quantity":1e308})", false},
        {R"({"productid":"A","sellingprice":1500,"quantity":3,"isSellable":false})", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(sellable(c.record), c.sellable) << c.record;
}

class PosCartManagerTest : public TempStoreTest {};

TEST_F(PosCartManagerTest, TheEmptyDefaultCartIsStoredExactly)
{
    PosCartManager manager;
    // Adding and clearing leaves the cart empty but changed, which is what makes the manager write
    // it.
    manager.activeCart().addProduct(cartLine("A", 1, 100));
    manager.activeCart().clearProducts();
    const rec::Json stored = storedCarts();
    // Compared as text, so the names, the order of the keys and the empty list all have to match.
    EXPECT_EQ(rec::dump(stored.at("activeCart")), QStringLiteral(R"({"id":"active_cart","name":"Active Cart","products":[]})"));
    EXPECT_EQ(stored.at("savedCarts"), rec::Json::object());
}

TEST_F(PosCartManagerTest, ChangesOfOneTurnAreWrittenOnceWithTheLastState)
{
    PosCartManager manager;
    int announcements = 0;
    QObject::connect(&manager, &PosCartManager::changed, [&announcements] { ++announcements; });
    // The same line five times gives five lines: addProduct appends, where addOneOf would join
    // equal ones.
    for (int i = 0; i < 5; ++i)
        manager.activeCart().addProduct(cartLine("A", 1, 100));
    EXPECT_EQ(announcements, 5) << "every change is announced at once";
    EXPECT_FALSE(QCoro::waitFor(LocalStorage(StorageKeys::posSavedCarts).getData()).isValid())
        << "nothing is written inside the turn";
    // storedCarts runs the event loop, which lets the write out; all five lines in it show that it
    // took the last state and not the first.
    EXPECT_EQ(storedCarts().at("activeCart").at("products").size(), 5u);
}

// The inner block ends the first manager before the store is reopened, so what comes back can only
// come from the store.
TEST_F(PosCartManagerTest, SavedCartsComeBackInOrderWithAnEmptyActiveCart)
{
    QStringList ids;
    {
        PosCartManager manager;
        for (const char* name : {"Table 3", "Awa", "Commande 12"}) {
            // Saving leaves the lines in the active cart, so the saved carts grow: one line in the
            // first, two in the second, three in the third.
            manager.activeCart().addProduct(cartLine(name, 2, 500));
            ids << manager.saveActiveCartAsProforma(QString::fromLatin1(name));
        }
        manager.activeCart().addProduct(cartLine("unsaved", 1, 100));
        (void)storedCarts();
    }
    for (const QString& id : ids)
        EXPECT_EQ(QUuid::fromString(id).version(), QUuid::Random) << id.toStdString();
    reopenStore();
    PosCartManager restarted;
    EXPECT_EQ(savedIds(restarted), ids);
    EXPECT_EQ(restarted.savedCart(ids[1])->name(), QStringLiteral("Awa"));
    // Still 3: the line added after the last save went to the active cart and not to the saved
    // copy.
    EXPECT_EQ(restarted.savedCart(ids[2])->products().size(), 3u);
    // The active cart was written with its lines, yet a new start does not bring them back.
    EXPECT_TRUE(restarted.activeCart().products().empty());
    EXPECT_EQ(restarted.activeCart().id(), QStringLiteral("active_cart"));
}

TEST_F(PosCartManagerTest, AnUnreadableCartIsSkippedAndTheOthersStay)
{
    // c2 has a line without Productid and c4 is not an object, so both are skipped; c3 is valid
    // although empty. The active cart holds a line to show that it is not restored.
    storeCarts(R"({"activeCart":{"id":"active_cart","name":"Active Cart","products":[{"Productid":"X","Quantity":1}]},
                   "savedCarts":{"c1":{"id":"c1","name":"Un","products":[{"Productid":"P1","PromoPrice":800,"ProductAmount":1000}]},
                                 "c2":{"id":"c2","name":"Deux","products":[{"Name":"sans id"}]},
                                 "c3":{"id":"c3","name":"Trois","products":[]},
                                 "c4":"not a cart"}})");
    LogCapture log;
    PosCartManager manager;
    EXPECT_EQ(savedIds(manager), QStringList({"c1", "c3"}));
    EXPECT_TRUE(log.contains(QStringLiteral("(c2)"))) << log.all().toStdString();
    const SaleProduct& read = manager.savedCart(QStringLiteral("c1"))->products().at(0);
    // With PromoPrice 800 and ProductAmount 1000 stored, both prices read as 800; the absent
    // quantity reads as 0.
    EXPECT_DOUBLE_EQ(read.productAmount, 800);
    EXPECT_EQ(read.promoPrice, 800.0);
    EXPECT_EQ(read.quantity, rec::Number(0));
    EXPECT_TRUE(read.isFromPos);
    EXPECT_FALSE(read.withConsigne);
    EXPECT_TRUE(manager.activeCart().products().empty());

    int announcements = 0;
    QObject::connect(&manager, &PosCartManager::changed, [&announcements] { ++announcements; });
    manager.activeCart().addProduct(cartLine("A", 1, 100));
    EXPECT_EQ(announcements, 1) << "the manager still follows its active cart";
    // A write replaces the stored carts as a whole with those the manager holds.
    EXPECT_FALSE(storedCarts().at("savedCarts").contains("c2")) << "the unreadable cart is gone after the next write";
}

TEST_F(PosCartManagerTest, ClearingNeverEmptiesALoadedSavedCart)
{
    PosCartManager manager;
    manager.activeCart().addProduct(cartLine("A", 2, 500));
    const QString id = manager.saveActiveCartAsProforma(QStringLiteral("Table 3"));
    // Saving made a copy, so going back to the empty default cart leaves that copy alone.
    manager.setDefaultAsActive();
    EXPECT_TRUE(manager.activeCart().products().empty());

    // From here the saved cart itself is the active one, not a copy of it, so an edit reaches
    // both.
    manager.loadCartAsActive(id);
    ASSERT_TRUE(manager.activeCartIsSaved());
    manager.activeCart().addQuantity(0, 2);
    rec::Json stored = storedCarts();
    EXPECT_EQ(stored.at("activeCart"), stored.at("savedCarts").at(rec::toStd(id))) << "edits change the saved cart";

    manager.setDefaultAsActive(); // the cart panel's Clear
    EXPECT_TRUE(manager.activeCart().products().empty());
    EXPECT_EQ(manager.activeCart().id(), QStringLiteral("active_cart"));
    // The 2 units saved plus the one added while the cart was loaded.
    EXPECT_EQ(manager.savedCart(id)->products().at(0).quantity, rec::Number(3));

    manager.loadCartAsActive(id);
    // On a loaded saved cart this switches to the default cart instead of removing lines, both in
    // memory and in the store.
    manager.clearActiveCart(); // the refresh button
    EXPECT_TRUE(manager.activeCart().products().empty());
    EXPECT_FALSE(manager.activeCartIsSaved());
    EXPECT_EQ(manager.savedCart(id)->products().size(), 1u);
    EXPECT_EQ(storedCarts().at("savedCarts").at(rec::toStd(id)).at("products").size(), 1u);

    manager.activeCart().addProduct(cartLine("B", 1, 100));
    manager.clearActiveCart();
    EXPECT_TRUE(manager.activeCart().products().empty()) << "a default cart is simply emptied";

    manager.loadCartAsActive(id);
    // The cart is deleted while it is the active one; after the switch to the default cart,
    // neither memory nor the store may hold it.
    manager.deleteCart(id);
    manager.setDefaultAsActive();
    EXPECT_TRUE(manager.savedCarts().empty());
    EXPECT_EQ(storedCarts().at("savedCarts"), rec::Json::object());
}
