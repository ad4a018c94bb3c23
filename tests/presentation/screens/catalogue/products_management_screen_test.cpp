/*
 * Drives the products grid and the product editor through real widgets, against a backend that
 * answers from canned replies and records every request. SetUp gives each test the same rights,
 * catalogue, units, containers and pictures, and a test changes one answer by registering that
 * route again before the step that reads it. The usual path is openProducts, then openEditor by a
 * click on a painted badge, then typing and saving, after which the checks compare the recorded
 * request, the message shown and the page on top. Loads and saves finish later on the event loop,
 * so tests wait for a condition; fixed waits are kept for proving that nothing happens.
 */
#include "app/presentation/components/custom_error_widget.h"
#include "app/presentation/screens/catalogue/products_management_screen.h"

#include "app/config/app_localizations.h"
#include "app/data/local_storage.h"
#include "app/data/signed_in_session.h"
#include "app/data/storage_keys.h"
#include "app/data/writes/unsettled_writes.h"
#include "app/presentation/components/busy_button.h"
#include "app/presentation/components/custom_button.h"
#include "app/presentation/components/network_image.h"
#include "app/presentation/components/pos_product_tile.h"
#include "app/presentation/screens/auth/register_form_field.h"
#include "app/presentation/screens/catalogue/unit_picker_sheet.h"
#include "app/presentation/screens/catalogue/catalogue_list_page.h"
#include "app/presentation/screens/catalogue/edit_product_screen.h"
#include "app/presentation/state/merchant_bloc.h"
#include "app/main/root_registry.h"
#include "app/utils/image_cache.h"
#include "support/management_fixture.h"
#include "support/named_child.h"
#include "support/screenshots.h"
#include "support/state_recorder.h"

#include <QAbstractButton>
#include <QBuffer>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPointer>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>

using namespace std::chrono_literals;

namespace {

// The start of the two picture addresses served in SetUp. The catalogue text below writes the same
// addresses out in full, so a change here must be made there too, or neither picture route would
// match.
const QString kPictures = QStringLiteral("https://pictures.merchant-services.test");

// Builds a one-colour picture in memory, so the tests need no image file on disk. The format is
// named in the save call because a buffer has no file suffix from which Qt could guess it.
QByteArray pngOf(const QColor& colour)
{
    QImage image(QSize(300, 200), QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Takes only the fields of a JSON object, without the braces, and goes through fromJson, so a test
// product is read the same way as one sent by the backend. A field left out takes whatever
// fromJson gives when it is missing.
ProductModel product(const char* fields)
{
    return ProductModel::fromJson(QStringLiteral("{") + QString::fromUtf8(fields) + QStringLiteral("}"));
}

// The catalogue, in the backend's order; "Éclair" sorts after "zinc".
const char* kCatalogue = R"([
  {"productid":"P-3","reference":"ZN-1","name":"zinc","sellingprice":300,"coastPrice":100,"quantity":5},
  {"productid":"P-4","reference":"EC-1","name":"Éclair","sellingprice":100,"coastPrice":50,"quantity":1,
   "imageUrl":"https://pictures.merchant-services.test/gone.png"},
  {"productid":"P-1","reference":"REF-1","name":"Jus de mangue","sellingprice":1500,"coastPrice":1000,"quantity":12,
   "discountPrice":1200,"productcategorycode":"BOI","storagelocationid":"SL-1","imageUrl":"https://pictures.merchant-services.test/mango.png",
   "beneficiaryUnitId":"U-2","beneficiaryUnitCode":"PCS","beneficiaryUnitValue":"Piece","isDecimal":false,
   "containerProductId":"C-9","containerProductName":"Casier ancien","parentProductId":"P-404"},
  {"productid":"P-2","reference":"JUS","name":"Jus","sellingprice":700,"coastPrice":400,"quantity":30.4},
  {"productid":"P-5","reference":"AB-1","name":"abricot","sellingprice":2000,"coastPrice":10,"quantity":2}
])";

// Reduces a list to its names in the order shown, so one comparison checks both which products are
// there and how they are sorted.
QStringList names(const std::vector<ProductModel>& products)
{
    QStringList out;
    for (const ProductModel& p : products)
        out << p.name;
    return out;
}

} // namespace

// Holds the addresses, the canned answers and the steps shared by the tests below. The helpers
// that wait report a failure and carry on, so a caller may get a page that is null or not ready.
class ProductsManagementTest : public ManagementScreenTest {
protected:
    static inline const QString kProducts = kApi + QStringLiteral("Products/GetAllProducts");
    static inline const QString kUnits = kApi + QStringLiteral("BeneficiaryUnit");
    // Ends with a slash because each test appends the product's reference, already percent-encoded
    // where it needs to be. The product id is not part of this address.
    static inline const QString kUpdate = kApi + QStringLiteral("Products/UpdateProduct/");

    // The base set-up runs first because the lines after it use what the fixture inherits. The
    // image cache and the active language are shared by the whole process, so both are reset here
    // to keep one test from depending on another.
    void SetUp() override
    {
        ManagementScreenTest::SetUp();
        ImageCache::instance().clear();
        AppLocalizations::setActiveLanguage(QStringLiteral("fr"));
        // Signs in with the edit right, which the badge and its tap depend on. The test about
        // missing rights signs in again with another list.
        signInWith(QStringLiteral(R"(["MOB.Product.Edit"])"));
        backend->on("GET", kProducts).reply(200, kCatalogue);
        backend->on("GET", kUnits).reply(200, R"([{"id":"U-1","code":"KG","value":"Kilogramme","isDecimal":true},)"
                                              R"({"id":"U-2","code":"PCS","value":"Piece","isDecimal":false}])");
        backend->on("GET", kApi + QStringLiteral("Products/GetConsigneModuleActive")).reply(200, R"({"active":true})");
        // The second container is product P-1 itself, the one the editor tests open. It is there
        // so that a test can check that the editor leaves it out of the choices.
        backend->on("GET", kApi + QStringLiteral("Products/GetConsigneContainers"))
            .reply(200, R"([{"productId":"C-1","name":"Casier","consigneAmount":500},{"productId":"P-1","name":"Lui-même"}])");
        backend->on("GET", kPictures + QStringLiteral("/mango.png")).reply(200, pngOf(QColor(0xF2, 0xA5, 0x1A)), "image/png");
        // A picture that is missing on purpose: it lets a test tell a served picture from the
        // fallback.
        backend->on("GET", kPictures + QStringLiteral("/gone.png")).reply(404, "");
        backend->on("PUT", kUpdate + QStringLiteral("REF-1")).reply(200, "{}");
    }

    // Opens the grid from the hub and waits for its first load. It expects at least one product,
    // so it cannot be used for an empty catalogue or a failing first load; such a test calls
    // openFromHub itself.
    ProductsManagementScreen* openProducts()
    {
        auto* page = openFromHub<ProductsManagementScreen>(ManagementScreen::products);
        EXPECT_TRUE(waitUntil([&] { return page && !page->isLoading() && !page->products().empty(); }));
        return page;
    }
    // Looks the row up by name in the order now shown, since sorting and searching move the tiles.
    // Gives -1 when the name is not shown, for which the model has no valid index.
    int rowOf(ProductsManagementScreen* page, const QString& name) const
    {
        const std::vector<ProductModel>& shown = page->grid()->products();
        for (size_t i = 0; i < shown.size(); ++i)
            if (shown[i].name == name)
                return int(i);
        return -1;
    }
    // The badge is painted by the delegate and is not a widget, so there is no child to click. Its
    // place is worked out as painting does it: the cell in viewport coordinates, the card inside
    // the cell, then the badge inside the card. Clicks must therefore go to the viewport.
    static QPoint badgeOf(PosProductTileGrid* grid, int row)
    {
        const QRect cell = grid->visualRect(grid->model()->index(row, 0));
        return PosProductTile::editBadge(PosProductTileDelegate::cardRect(cell)).center();
    }
    // The editor of "Jus de mangue", opened from its tile's badge, once its lists have come.
    EditProductScreen* openEditor(ProductsManagementScreen* page)
    {
        QTest::mouseClick(page->grid()->viewport(), Qt::LeftButton, {}, badgeOf(page->grid(), rowOf(page, QStringLiteral("Jus de mangue"))));
        auto* editor = top<EditProductScreen>();
        // Waits for all three of the editor's loads, whatever each one answered. Typing or saving
        // earlier could meet choices that are not filled yet.
        EXPECT_TRUE(waitUntil([&] { return editor && editor->finishedLoads() == 3; }));
        return editor;
    }
    // Replaces the whole text at once. In Qt this emits textChanged but not textEdited, so the
    // form must notice a typed value through the former for these tests to work.
    static void type(QWidget* editor, const char* field, const QString& text) { child<QLineEdit>(editor, field)->setText(text); }
    // Reads the message from the form field that directly holds the line edit. When the parent is
    // something else, a marker text comes back instead of an empty one, so a check for no error
    // cannot pass by accident.
    static QString errorOf(QWidget* editor, const char* field)
    {
        auto* owner = qobject_cast<RegisterFormField*>(child<QWidget>(editor, field)->parentWidget());
        return owner ? owner->errorText() : QStringLiteral("<no field>");
    }
    // Clicks the button inside the busy button. Qt ignores click() on a disabled button, so
    // calling this while saving is held back sends nothing.
    static void save(EditProductScreen* editor) { editor->saveButton()->button()->click(); }
    // Saves and gives the body sent once its save has ended, or null when nothing was sent.
    rec::Json saveAndSend(EditProductScreen* editor, const QString& address)
    {
        // The count is taken before the click, so a request from an earlier save to the same
        // address is not mistaken for this one. The wait also needs the button to stop being busy:
        // the request alone does not mean the answer has been handled, and the next save could
        // come too soon.
        const int before = count("PUT", address);
        save(editor);
        if (!waitUntil([&] { return count("PUT", address) > before && !editor->saveButton()->isBusy(); }))
            return nullptr;
        return lastSent("PUT").json();
    }
};

// ---- the tile ----------------------------------------------------------------------------------

TEST_F(ProductsManagementTest, TheTileShowsWholeNumbersAndStrikesTheRegularPrice)
{
    using Part = PosProductTile::PricePart;
    // The thousands are split by a narrow no-break space and the currency is joined by ordinary
    // no-break spaces, so a price never wraps. The escape takes exactly four hex digits, so the
    // 500 after it stays plain text.
    const QString kPrice1500 = QString::fromUtf8("1\u202F500\u00A0F\u00A0CFA");
    const QString kPrice1200 = QString::fromUtf8("1\u202F200\u00A0F\u00A0CFA");
    // Halves round away from zero: 1499.5 gives 1 500, 2.5 gives 3 and -2.5 gives -3, while 0.4
    // gives 0. The flag beside a price means struck through. Only a discount above zero adds a
    // second price: with 1200 the regular price is struck, with 0 or no discount it stands alone.
    const struct {
        const char* fields;
        std::vector<Part> prices;
        const char* stock;
    } cases[] = {
        {R"("sellingprice":1500.4,"discountPrice":1200,"quantity":12.6)", {{kPrice1500, true}, {kPrice1200, false}}, "13"},
        {R"("sellingprice":1500.4,"discountPrice":0,"quantity":2.5)", {{kPrice1500, false}}, "3"},
        {R"("sellingprice":1499.5,"quantity":-2.5)", {{kPrice1500, false}}, "-3"},
        {R"("sellingprice":1234567,"quantity":0.4)", {{QString::fromUtf8("1\u202F234\u202F567\u00A0F\u00A0CFA"), false}}, "0"},
    };
    for (const auto& c : cases) {
        const ProductModel p = product(c.fields);
        EXPECT_EQ(PosProductTile::priceParts(p), c.prices) << c.fields;
        EXPECT_EQ(PosProductTile::quantityText(p), QString::fromLatin1(c.stock)) << c.fields;
    }
}

// ---- the grid ----------------------------------------------------------------------------------

TEST_F(ProductsManagementTest, GridSortsByCodePointSearchesAndReloadsInNameOrder)
{
    // Counted before the page opens. The check after it asks only for an increase, not for an
    // exact number of reads.
    const int firstLoads = count("GET", kProducts);
    ProductsManagementScreen* page = openProducts();
    EXPECT_GT(count("GET", kProducts), firstLoads);
    // Case is ignored, which puts "abricot" before "Jus", but accents are not folded: the accented
    // letter has a higher code point than "z", so "Éclair" comes last.
    EXPECT_EQ(names(page->grid()->products()), QStringList({"abricot", "Jus", "Jus de mangue", "zinc", "Éclair"}));
    EXPECT_TRUE(page->grid()->tileDelegate().editable());

    // Pictures by address: the served one is shown, a 404 gives the application's picture.
    const QSize size = PosProductTile::pictureSize(page->grid()->devicePixelRatioF());
    NetworkImageLoader& loader = NetworkImageLoader::instance();
    // The missing picture also ends up with a value, the fallback. Having a value therefore only
    // says that the load is over, and gaveFallback is needed to tell the two outcomes apart.
    ASSERT_TRUE(waitUntil([&] {
        return loader.picture(kPictures + "/mango.png", size).has_value() && loader.picture(kPictures + "/gone.png", size).has_value();
    }));
    EXPECT_FALSE(loader.gaveFallback(kPictures + "/mango.png", size));
    EXPECT_TRUE(loader.gaveFallback(kPictures + "/gone.png", size));
    saveScreenshots(*root, QStringLiteral("products_management"));

    QMenu* menu = page->sortMenu();
    ASSERT_EQ(menu->actions().size(), 4);
    EXPECT_EQ(menu->actions()[1]->text(), QStringLiteral("Prix de vente"));
    menu->actions()[1]->trigger();
    // Ascending selling price: 100, 300, 700, 1500, 2000.
    EXPECT_EQ(names(page->grid()->products()), QStringList({"Éclair", "zinc", "Jus", "Jus de mangue", "abricot"}));
    // "Éclair" has the smallest stock, 1. By cost price "abricot" would come first, with 10
    // against 50.
    menu->actions()[3]->trigger();
    EXPECT_EQ(names(page->grid()->products()).first(), QStringLiteral("Éclair"));

    auto* search = child<QLineEdit>(page, "productsSearch");
    search->setText(QStringLiteral("MANG"));
    EXPECT_EQ(names(page->grid()->products()), QStringList({"Jus de mangue"}));
    // The search text is not trimmed. "Jus de mangue" contains "jus " with its space, while the
    // product named just "Jus" does not, and neither does its reference "JUS".
    search->setText(QStringLiteral("jus "));
    EXPECT_EQ(names(page->grid()->products()), QStringList({"Jus de mangue"})) << "the trailing space counts";
    search->setText(QStringLiteral("introuvable"));
    EXPECT_EQ(child<QStackedWidget>(page, "productsBody")->currentIndex(), CatalogueListPage::emptyPage);
    // Cleared before the refresh, so that the order checked below covers all five products again.
    search->clear();

    const int loads = count("GET", kProducts);
    child<QToolButton>(page, "productsRefresh")->click();
    // One click must cause exactly one read. The order checked next is by name again although
    // another sort was chosen above, so a reload drops the chosen sort.
    ASSERT_TRUE(waitUntil([&] { return count("GET", kProducts) == loads + 1 && !page->isLoading(); }));
    EXPECT_EQ(names(page->grid()->products()), QStringList({"abricot", "Jus", "Jus de mangue", "zinc", "Éclair"}));
}

// Covers both ways the right can be missing: from the moment the page opens, and withdrawn while
// the grid is already on screen.
TEST_F(ProductsManagementTest, WithoutTheEditRightTilesHaveNoBadgeAndNoTapAndTheyFollowTheRightsReadAgain)
{
    signInWith(QStringLiteral(R"(["MOB.Catalog.Dezidu"])"));
    ProductsManagementScreen* page = openProducts();
    EXPECT_FALSE(page->grid()->tileDelegate().editable());
    // Clicks where the badge would be if it were painted, which is the spot most likely to open
    // the editor by mistake.
    QTest::mouseClick(page->grid()->viewport(), Qt::LeftButton, {}, badgeOf(page->grid(), 0));
    // There is no event to wait for when nothing should happen, so the test leaves time for a
    // wrong page to open before it looks.
    QTest::qWait(100);
    EXPECT_EQ(root->navigator().currentPage(), page);

    // The rights read again while the grid shows: granted, then withdrawn, then granted.
    const auto withRights = [](QStringList permissions) {
        ResultModel::Changes rights;
        rights.permissions = std::move(permissions);
        // Only the permissions are set in the changes, and the rest of the record is copied from
        // the one signed in. The grid is checked right after each call with no wait, so it must
        // follow the session within the update itself.
        SignedInSession::instance().update(signedInRecord()->copyWith(rights));
    };
    const QStringList viewOnly{QStringLiteral("MOB.Catalog.Dezidu")};
    const QStringList editing{QStringLiteral("MOB.Catalog.Dezidu"), QStringLiteral("MOB.Product.Edit")};
    withRights(editing);
    EXPECT_TRUE(page->grid()->tileDelegate().editable());
    withRights(viewOnly);
    EXPECT_FALSE(page->grid()->tileDelegate().editable());
    QTest::mouseClick(page->grid()->viewport(), Qt::LeftButton, {}, badgeOf(page->grid(), 0));
    QTest::qWait(100);
    EXPECT_EQ(root->navigator().currentPage(), page);
    withRights(editing);
    EXPECT_NE(openEditor(page), nullptr);
}

// The two halves differ in what the page already holds. With tiles on screen, a failure only adds
// a notice above them; with nothing loaded yet, it replaces the body with the error page.
TEST_F(ProductsManagementTest, AFailedReloadKeepsTheTilesAndAFailedFirstLoadSaysWhy)
{
    ProductsManagementScreen* page = openProducts();
    // Registered after the page has loaded, so the first read succeeds and only the refresh fails.
    // The route keeps failing for the second page opened further down.
    backend->on("GET", kProducts).reply(500, "{}");
    child<QToolButton>(page, "productsRefresh")->click();
    auto* notice = child<QLabel>(page, "productsNotice");
    ASSERT_TRUE(waitUntil([&] { return notice->isVisible() && !page->isLoading(); }));
    EXPECT_EQ(notice->text(), QStringLiteral("Non actualisé : le serveur a répondu par une erreur."));
    EXPECT_EQ(page->grid()->products().size(), 5u);
    EXPECT_EQ(child<QStackedWidget>(page, "productsBody")->currentIndex(), CatalogueListPage::listPage);

    // Nothing read: no empty catalogue, but why there is none.
    page = openFromHub<ProductsManagementScreen>(ManagementScreen::products);
    ASSERT_TRUE(waitUntil([&] { return !page->isLoading(); }));
    EXPECT_EQ(child<QStackedWidget>(page, "productsBody")->currentIndex(), CatalogueListPage::errorPage);
    EXPECT_EQ(page->findChild<CustomErrorWidget*>()->message(),
              QStringLiteral("Le serveur a répondu par une erreur. Veuillez réessayer s'il vous plaît."));
}

TEST_F(ProductsManagementTest, InEnglish)
{
    // The write is waited for, because the page must find the stored language when it opens. SetUp
    // only sets the active language, which is French.
    QCoro::waitFor(LocalStorage(StorageKeys::appLanguage).setData(QStringLiteral("en")));
    ProductsManagementScreen* page = openProducts();
    EXPECT_EQ(child<QLabel>(page, "productsTitle")->text(), QStringLiteral("Products"));
    EXPECT_EQ(child<QLineEdit>(page, "productsSearch")->placeholderText(), QStringLiteral("Search"));
    EXPECT_EQ(PosProductTile::priceLabel(), QStringLiteral("Price : "));
    // The sort labels are filled after the first frame.
    EXPECT_TRUE(waitUntil([&] { return page->sortMenu()->actions()[2]->text() == QStringLiteral("Cost price"); }));
    saveScreenshots(*root, QStringLiteral("products_management_en"));
    EditProductScreen* editor = openEditor(page);
    EXPECT_EQ(child<QLabel>(editor, "editProductScreenTitle")->text(), QStringLiteral("Edit"));
    saveScreenshots(*root, QStringLiteral("edit_product_en"));
    // SetUp does not write this stored key, so the test puts French back itself.
    QCoro::waitFor(LocalStorage(StorageKeys::appLanguage).setData(QStringLiteral("fr")));
}

// ---- the editor --------------------------------------------------------------------------------

TEST_F(ProductsManagementTest, TheEditorSendsTheFormByReferenceAndTheGridReloadsOnlyAfterASave)
{
    ProductsManagementScreen* page = openProducts();
    EditProductScreen* editor = openEditor(page);
    saveScreenshots(*root, QStringLiteral("edit_product"));
    // Taken once the editor is open, so reads made while opening it are not counted as a reload
    // caused by going back.
    const int loads = count("GET", kProducts);
    root->navigator().pop();
    ASSERT_TRUE(waitUntil([&] { return root->navigator().currentPage() == page; }));
    QTest::qWait(100);
    EXPECT_EQ(count("GET", kProducts), loads) << "back does not reload";

    editor = openEditor(page);
    EXPECT_EQ(child<QLineEdit>(editor, "editProductSellingPrice")->text(), QStringLiteral("1500"));
    EXPECT_EQ(editor->unitLabel(), QStringLiteral("Piece (PCS)"));
    // Same digits as the selling price, but sent differently: the selling price goes as the number
    // 1500.0 and the cost price as the text "1500.0". The name below has spaces around it to show
    // that it is sent trimmed.
    type(editor, "editProductCostPrice", QStringLiteral("1500"));
    type(editor, "editProductName", QStringLiteral("  Jus de mangue frais "));
    // The delay keeps the save running long enough for the test to see the cover and the busy
    // button. With an immediate answer the editor could close before either was looked at.
    backend->on("PUT", kUpdate + QStringLiteral("REF-1")).after(300ms).reply(200, "{}");
    const int reloads = count("GET", kProducts);
    save(editor);
    ASSERT_TRUE(waitUntil([&] { return editor->isCoveredByLoader(); }));
    EXPECT_TRUE(editor->saveButton()->isBusy());
    ASSERT_TRUE(waitUntil([&] { return root->navigator().currentPage() == page; }));
    EXPECT_EQ(shownMessage(), QStringLiteral("Mise à jour effectuée avec succès"));
    const RecordedRequest sent = lastSent("PUT");
    EXPECT_EQ(sent.address, kUpdate + QStringLiteral("REF-1"));
    // Comparing the written-out text also fixes how each value is written: 1500.0 for the price
    // but 12 for the quantity. The container C-9 and the parent P-404 must go back unchanged,
    // although neither is among the answers the backend gives for those choices.
    EXPECT_EQ(sent.json().dump(), rec::Json::parse(R"({"Reference":"REF-1","Name":"Jus de mangue frais","Productcategorycode":"BOI",
        "Sellingprice":1500.0,"Quantity":12,"EstimatedCookingTime":"0","Coastprice":"1500.0","Storagelocationid":"SL-1",
        "Alertstock":"","Isservice":false,"IsSupplement":false,"MustBeBooking":false,"IsSellable":true,"Storagelocation":[],
        "Supplements":[],"BeneficiaryUnitId":"U-2","IsDecimal":false,"IsConsigne":false,"ContainerProductId":"C-9",
        "ParentProductId":"P-404"})").dump());
    ASSERT_TRUE(waitUntil([&] { return count("GET", kProducts) > reloads && !page->isLoading(); })) << "a save reloads";
}

// While the save sent from a page the person left is still running, the page open now sends
// nothing over it (one write on a product at a time) and says why. The first save done, the page
// open now, filled from the product as it was before, closes: saved, it would undo that save. The
// first save's answer is not told as the open page's own.
TEST_F(ProductsManagementTest, AnEditorNeverTakesAnotherSavesAnswerForItsOwn)
{
    const QString address = kUpdate + QStringLiteral("REF-1");
    ProductsManagementScreen* page = openProducts();
    // The backend records the request but keeps its answer until releaseHeld. This makes the
    // overlap of the two pages certain, where a delay would leave it to timing.
    backend->on("PUT", address).reply(200, "{}").holdUntilReleased();
    EditProductScreen* left = openEditor(page);
    save(left);
    ASSERT_TRUE(waitUntil([&] { return count("PUT", address) == 1; }));
    root->navigator().maybePop();
    ASSERT_TRUE(waitUntil([&] { return root->navigator().currentPage() == page; }));

    // A guarded pointer, because this page is expected to close by itself and may be deleted. It
    // turns null in that case, and the wait near the end tests for null before using it.
    QPointer<EditProductScreen> editor = openEditor(page);
    // Held while the other save runs, and it says so.
    auto* notice = editor->findChild<QLabel*>(QStringLiteral("editProductScreenBeingChecked"));
    ASSERT_NE(notice, nullptr);
    EXPECT_TRUE(notice->text().contains(QStringLiteral("vérification"))) << notice->text().toStdString();
    EXPECT_FALSE(editor->saveButton()->button()->isEnabled());
    // The button is disabled, so this click should have no effect; the count after the short wait
    // shows that no second request left.
    save(editor);
    QTest::qWait(50);
    EXPECT_EQ(count("PUT", address), 1) << "nothing sent over the save still running";
    backend->releaseHeld();
    // The running write is listed under the product's id, P-1, and not under the reference REF-1
    // that the address uses. Waiting for it to go makes sure the first answer has been handled
    // before the second page is looked at.
    ASSERT_TRUE(waitUntil([&] { return !UnsettledWrites::instance().on(QStringLiteral("product:P-1")); }));
    ASSERT_TRUE(waitUntil([&] { return editor.isNull() || !root->navigator().holdsRoute(editor); })) << "the page open now closes";
    EXPECT_EQ(count("PUT", address), 1);
    EXPECT_NE(shownMessage(), QStringLiteral("Mise à jour effectuée avec succès"));
}

// Goes from one save with two wrong fields, to single refusals, to the values accepted and the
// form in which they are sent.
TEST_F(ProductsManagementTest, TheEditorChecksItsFieldsBeforeSending)
{
    backend->on("PUT", kUpdate + QStringLiteral("REF-1")).reply(400, "{}"); // refused: the form stays open
    EditProductScreen* editor = openEditor(openProducts());
    const QString address = kUpdate + QStringLiteral("REF-1");

    // Field checks under the fields, in words: nothing is sent. CFA francs have no cents.
    type(editor, "editProductSellingPrice", QStringLiteral("12,5"));
    // Spaces alone count as no name. Both this field and the price are wrong for the same save,
    // and both must show their message: checking does not stop at the first error.
    type(editor, "editProductName", QStringLiteral("   "));
    const int sent = count("PUT", address);
    save(editor);
    QTest::qWait(100); // nothing to wait for but a wrong request
    EXPECT_EQ(count("PUT", address), sent);
    EXPECT_EQ(errorOf(editor, "editProductSellingPrice"), QStringLiteral("Montant entier attendu : le F CFA n'a pas de centimes"));
    EXPECT_EQ(errorOf(editor, "editProductName"), QStringLiteral("Nom"));
    type(editor, "editProductName", QStringLiteral("Jus de mangue"));
    // A space between thousands is accepted; the bodies checked further down carry 12500.0. This
    // price is also the limit for the minimum price cases.
    type(editor, "editProductSellingPrice", QStringLiteral("12 500"));

    // What creation refuses, editing refuses at the field, each with its reason: negative prices
    // and stock, cents, letters, a minimum above the selling price, a number too long to be an
    // amount, a fraction of a product counted in whole units.
    const struct {
        const char* field;
        const char* text;
        const char* message;
        const char* restored;
    } refusedAtTheField[] = {
        {"editProductSellingPrice", "-5", "Le montant ne peut pas être négatif", "12 500"},
        {"editProductSellingPrice", "99999999999999999999", "Montant trop long (12 chiffres au plus)", "12 500"},
        {"editProductSellingPrice", "", "Prix de vente", "12 500"},
        {"editProductCostPrice", "-1", "Le montant ne peut pas être négatif", ""},
        {"editProductCostPrice", "dix", "Montant invalide : chiffres seulement (ex. 1 500)", ""},
        {"editProductCostPrice", "12,75", "Montant entier attendu : le F CFA n'a pas de centimes", ""},
        {"editProductMinimumPrice", "-2", "Le montant ne peut pas être négatif", ""},
        {"editProductMinimumPrice", "20 000", "Le prix minimum ne peut pas depasser le prix de vente", ""},
        {"editProductMinimumPrice", "abc", "Montant invalide : chiffres seulement (ex. 1 500)", ""},
        {"editProductMinimumPrice", "10,5", "Montant entier attendu : le F CFA n'a pas de centimes", ""},
        {"editProductQuantity", "-3", "Le nombre ne peut pas être négatif", "3"},
        {"editProductQuantity", "2.5", "Nombre entier attendu, sans virgule", "3"},
        {"editProductQuantity", "", "Champ requis", "3"},
    };
    const int sentBefore = count("PUT", address);
    // Each case puts a valid text back before the next one, so a refusal comes only from the field
    // being tested. For example, 20 000 is refused as a minimum because the selling price is 12
    // 500 again by then. The message is read right after the click, so these checks must run
    // before save returns.
    for (const auto& c : refusedAtTheField) {
        type(editor, c.field, QString::fromUtf8(c.text));
        save(editor);
        EXPECT_EQ(errorOf(editor, c.field), QString::fromUtf8(c.message)) << c.field << " " << c.text;
        type(editor, c.field, QString::fromUtf8(c.restored));
    }
    // Lets requests that were queued but not yet sent go out, so that a wrong one would show in
    // the count.
    QCoreApplication::processEvents();
    EXPECT_EQ(count("PUT", address), sentBefore);

    // What the accepted values become.
    const struct {
        const char* field;
        const char* text;
        const char* key;   // the key sent,
        const char* value; // as this JSON ("absent": left out)
    } cases[] = {
        {"editProductQuantity", "4", "Quantity", "4"},
        {"editProductMinimumPrice", " ", "MinimumPrice", "absent"},
        {"editProductMinimumPrice", "1 000", "MinimumPrice", "1000.0"},
        {"editProductCostPrice", "", "Coastprice", "absent"},
        {"editProductCostPrice", "1500", "Coastprice", "\"1500.0\""},
        {"editProductCostPrice", "1 250", "Coastprice", "\"1250.0\""},
    };
    // The form stays open between cases because the backend refuses each save, so earlier values
    // remain: from the third case on, the minimum price is still 1 000. An empty optional amount
    // is left out of the body and is not sent as zero.
    for (const auto& c : cases) {
        type(editor, c.field, QString::fromUtf8(c.text));
        const rec::Json body = saveAndSend(editor, address);
        ASSERT_TRUE(body.is_object()) << c.text;
        ASSERT_TRUE(waitUntil([&] { return shownMessage() == QStringLiteral("La modification du produit a été refusée par le serveur."); }));
        // A request was sent and refused, unlike the field checks above, and the person must still
        // be able to correct the form and try again.
        EXPECT_EQ(root->navigator().topRoute(), editor) << "a refusal keeps the form";
        EXPECT_EQ(body.value("Sellingprice", 0.0), 12500.0);
        if (std::string(c.value) == "absent")
            EXPECT_FALSE(body.contains(c.key)) << c.key;
        else
            EXPECT_EQ(body.value(c.key, rec::Json()).dump(), c.value) << c.key << " " << c.text;
    }
    // The field keeps the text as it was typed, space included. Only the value sent is converted.
    EXPECT_EQ(child<QLineEdit>(editor, "editProductCostPrice")->text(), QStringLiteral("1 250"));
}

// The form is filled from a list read earlier. Unless the merchant types a new quantity, Save
// sends the stock the backend holds then, whatever its sign: an oversold product (stock below 0)
// stays editable. Only a quantity typed below 0 is refused.
TEST_F(ProductsManagementTest, SaveSendsTheStockTheBackendHoldsUnlessANewOneIsTyped)
{
    // Changes the stock of one product only: P-1 is the only one whose quantity starts with 12.
    // The result is returned as a copy, so it does not refer to the temporary array it was built
    // in.
    const auto catalogueWithStock = [](const char* stock) {
        return QByteArray(kCatalogue).replace("\"quantity\":12", QByteArray("\"quantity\":") + stock);
    };
    const QString address = kUpdate + QStringLiteral("REF-1");
    backend->on("PUT", address).reply(400, "{}"); // refused: the form stays open
    backend->on("GET", kProducts).reply(200, catalogueWithStock("-4"));
    EditProductScreen* editor = openEditor(openProducts());
    ASSERT_EQ(child<QLineEdit>(editor, "editProductQuantity")->text(), QStringLiteral("-4"));
    type(editor, "editProductSellingPrice", QStringLiteral("1600"));

    // Two more sold meanwhile, then a failed read: nothing is sent with a stock not read just before.
    backend->on("GET", kProducts).reply(500, "{}");
    const int puts = count("PUT", address);
    save(editor);
    ASSERT_TRUE(waitUntil([&] { return shownMessage() == QStringLiteral("Le serveur est injoignable : la modification du produit n'a pas été envoyée. Vous pouvez réessayer."); }));
    EXPECT_EQ(count("PUT", address), puts);
    EXPECT_TRUE(errorOf(editor, "editProductQuantity").isEmpty());

    const struct {
        const char* typed; // none: the quantity field left as it was filled
        const char* sent;
    } cases[] = {{nullptr, "-6"}, {"20", "20"}};
    // The stock is now -6 while the form still shows -4. Left alone, the quantity is sent as -6,
    // the value just read. Typing 20 sends 20 whatever the backend holds. The untouched case has
    // to come first, because the field counts as typed from then on.
    backend->on("GET", kProducts).reply(200, catalogueWithStock("-6"));
    for (const auto& c : cases) {
        if (c.typed)
            type(editor, "editProductQuantity", QString::fromUtf8(c.typed));
        const rec::Json body = saveAndSend(editor, address);
        ASSERT_TRUE(body.is_object()) << (c.typed ? c.typed : "left");
        // A missing key would give "null" here, so the check also fails when the quantity is not
        // sent at all.
        EXPECT_EQ(body.value("Quantity", rec::Json()).dump(), c.sent);
        EXPECT_EQ(body.value("Sellingprice", 0.0), 1600.0);
    }
    // The sign is refused only because it was typed: -4 was accepted as the value the form was
    // filled with.
    type(editor, "editProductQuantity", QStringLiteral("-1"));
    save(editor);
    EXPECT_EQ(errorOf(editor, "editProductQuantity"), QStringLiteral("Le nombre ne peut pas être négatif"));
}

// The unit decides whether a fraction is allowed, so each change of unit is followed by a look at
// the decimal flag, and the first two also by the quantity sent.
TEST_F(ProductsManagementTest, UnitsArePickedClearedOrCreatedFromTheStandardList)
{
    backend->on("PUT", kUpdate + QStringLiteral("REF-1")).reply(400, "{}"); // refused: the form stays open
    EditProductScreen* editor = openEditor(openProducts());
    const QString address = kUpdate + QStringLiteral("REF-1");

    // A decimal unit lets 2,5 through as 2.5.
    child<QAbstractButton>(editor, "editProductUnitBox")->click();
    auto* picker = top<UnitPickerSheet>();
    saveScreenshots(*root, QStringLiteral("edit_product_unit_picker"));
    // Rows are painted by the list and are not widgets, so the click is aimed at the middle of the
    // row's rectangle in the viewport. Row 0 is the kilogram unit, U-1, the one that allows
    // decimals.
    QTest::mouseClick(picker->list()->viewport(), Qt::LeftButton, {}, picker->list()->visualRect(picker->list()->model()->index(0, 0)).center());
    ASSERT_TRUE(waitUntil([&] { return editor->selectedUnit().id == QStringLiteral("U-1"); }));
    EXPECT_TRUE(editor->isDecimal());
    EXPECT_EQ(child<QLabel>(editor, "editProductUnitInfoText")->text(), QStringLiteral("Quantité décimale autorisée"));
    // The product's first unit counts whole pieces, for which the checks above refuse 2.5. Here it
    // passes because the decimal unit was picked first, and the comma becomes a point in the
    // number sent.
    type(editor, "editProductQuantity", QStringLiteral("2,5"));
    rec::Json body = saveAndSend(editor, address);
    EXPECT_EQ(body.value("Quantity", rec::Json()).dump(), "2.5");
    EXPECT_EQ(body.value("BeneficiaryUnitId", rec::Json()), "U-1");
    EXPECT_EQ(body.value("IsDecimal", rec::Json()), true);

    // Cleared: no unit sent, whole numbers only.
    child<QAbstractButton>(editor, "editProductUnitClear")->click();
    EXPECT_EQ(editor->unitLabel(), QStringLiteral("Aucune unité"));
    // Back to a whole number, since 2,5 would be refused now that no unit allows decimals.
    type(editor, "editProductQuantity", QStringLiteral("4"));
    body = saveAndSend(editor, address);
    EXPECT_FALSE(body.contains("BeneficiaryUnitId"));
    EXPECT_EQ(body.value("IsDecimal", rec::Json()), false);

    // Created from the standard list: the name alone is sent; the table's code is shown.
    backend->on("POST", kUnits).reply(201, R"({"id":"U-9"})");
    child<QAbstractButton>(editor, "editProductUnitBox")->click();
    child<QAbstractButton>(top<UnitPickerSheet>(), "unitPickerCreate")->click();
    auto* standard = top<StandardUnitSheet>();
    saveScreenshots(*root, QStringLiteral("edit_product_standard_units"));
    QTest::mouseClick(standard->list()->viewport(), Qt::LeftButton, {},
                      standard->list()->visualRect(standard->list()->model()->index(0, 0)).center());
    ASSERT_TRUE(waitUntil([&] { return editor->selectedUnit().id == QStringLiteral("U-9"); }));
    EXPECT_EQ(lastSent("POST").json(), rec::Json::parse(R"({"value":"Kilogramme","isDecimal":false})"));
    EXPECT_EQ(editor->unitLabel(), QStringLiteral("Kilogramme (KG)"));
    EXPECT_FALSE(editor->isDecimal());

    // No id back: the selection stays.
    backend->on("POST", kUnits).reply(400, "{}");
    child<QAbstractButton>(editor, "editProductUnitBox")->click();
    child<QAbstractButton>(top<UnitPickerSheet>(), "unitPickerCreate")->click();
    standard = top<StandardUnitSheet>();
    QTest::mouseClick(standard->list()->viewport(), Qt::LeftButton, {},
                      standard->list()->visualRect(standard->list()->model()->index(1, 0)).center());
    ASSERT_TRUE(waitUntil([&] { return shownMessage() == QStringLiteral("Erreur lors de la création de l'unité"); }));
    EXPECT_EQ(editor->unitLabel(), QStringLiteral("Kilogramme (KG)"));

    // Without units the picker says so and still offers creation.
    backend->on("GET", kUnits).reply(200, "[]");
    editor = openEditor(openProducts());
    child<QAbstractButton>(editor, "editProductUnitBox")->click();
    picker = top<UnitPickerSheet>();
    EXPECT_EQ(child<QLabel>(picker, "unitPickerEmpty")->text(), QStringLiteral("Aucune unité créée en base"));
    EXPECT_NE(child<QAbstractButton>(picker, "unitPickerCreate"), nullptr);
}

// A link to something the backend no longer offers must survive an unrelated edit. Such values are
// added to the choices so that saving sends them back and does not drop them.
TEST_F(ProductsManagementTest, ContainersAndParentsNotOfferedAreKeptAndTheProductNeverOffersItself)
{
    backend->on("PUT", kUpdate + QStringLiteral("REF-1")).reply(400, "{}"); // refused: the form stays open
    EditProductScreen* editor = openEditor(openProducts());
    QComboBox* containers = editor->containerChoice();
    QStringList labels;
    for (int i = 0; i < containers->count(); ++i)
        labels << containers->itemText(i);
    // "Casier ancien" is C-9, known only from the product itself. "Casier" shows its deposit of
    // 500. P-1 came with the containers too but is left out, being the product under edit.
    EXPECT_EQ(labels, QStringList({"— Aucun —", "Casier ancien", "Casier (500)"}));
    EXPECT_EQ(containers->currentText(), QStringLiteral("Casier ancien"));
    QComboBox* parents = editor->parentChoice();
    // Neither the catalogue nor the product gives a name for P-404, so its id stands in as the
    // label.
    EXPECT_EQ(parents->currentText(), QStringLiteral("P-404"));
    EXPECT_EQ(parents->findData(QStringLiteral("P-1")), -1) << "never its own parent";
    // Two entries that are not in the catalogue, the empty choice and P-404, plus the four
    // products other than the one being edited.
    EXPECT_EQ(parents->count(), 2 + 4);

    // The deposit switch clears the container; an empty amount is sent as 0.
    child<QAbstractButton>(editor, "editProductConsigne")->click();
    rec::Json body = saveAndSend(editor, kUpdate + QStringLiteral("REF-1"));
    EXPECT_EQ(body.value("IsConsigne", rec::Json()), true);
    EXPECT_EQ(body.value("ConsigneAmount", rec::Json()), 0);
    EXPECT_FALSE(body.contains("ContainerProductId"));
    // Switching the deposit off again does not bring the old container back: once cleared, it
    // stays cleared.
    child<QAbstractButton>(editor, "editProductConsigne")->click();
    EXPECT_EQ(containers->currentText(), QStringLiteral("— Aucun —"));

    // With the deposit module off the section hides and the product's own values go back.
    backend->on("GET", kApi + QStringLiteral("Products/GetConsigneModuleActive")).reply(200, R"({"active":false})");
    editor = openEditor(openProducts());
    // Asks whether the section would show inside the editor, whether or not the editor's own
    // window is on screen at this moment.
    EXPECT_FALSE(editor->consigneSection()->isVisibleTo(editor));
    body = saveAndSend(editor, kUpdate + QStringLiteral("REF-1"));
    EXPECT_EQ(body.value("IsConsigne", rec::Json()), false);
    EXPECT_EQ(body.value("ContainerProductId", rec::Json()), "C-9");
    EXPECT_EQ(body.value("ParentProductId", rec::Json()), "P-404");
}

// The reference becomes part of the address, so a character with a meaning in addresses could send
// the save to another route.
TEST_F(ProductsManagementTest, ReferencesTravelAsOneEncodedSegment)
{
    const struct {
        // Encoded, the slash becomes %2F and the question mark %3F, so the whole reference stays
        // one segment. Two dots have no such way out: they stand for the parent folder in a path,
        // so the save must stop without sending.
        const char* reference;
        const char* address; // nullptr: nothing is sent
    } cases[] = {{"A/B?c", "A%2FB%3Fc"}, {"..", nullptr}};
    for (const auto& c : cases) {
        // The name has to stay "Jus de mangue", since openEditor finds the tile by that name.
        const QString catalogue = QStringLiteral(R"([{"productid":"P-1","reference":"%1","name":"Jus de mangue","sellingprice":1500,"quantity":1}])")
                                      .arg(QString::fromLatin1(c.reference));
        backend->on("GET", kProducts).reply(200, catalogue.toUtf8());
        if (c.address)
            backend->on("PUT", kUpdate + QString::fromLatin1(c.address)).reply(200, "{}");
        EditProductScreen* editor = openEditor(openProducts());
        // Counts PUT requests to every address. Counting one address only would miss a save sent
        // to a wrong one, which is just what the second case has to rule out.
        const auto puts = [this] {
            return std::count_if(backend->requests().begin(), backend->requests().end(),
                                 [](const RecordedRequest& r) { return r.method == "PUT"; });
        };
        // Not zero in the second case, as the first one has already sent a request.
        const auto before = puts();
        save(editor);
        if (c.address) {
            // Success closes the editor, so its leaving the top shows that the save is over before
            // the recorded address is read.
            ASSERT_TRUE(waitUntil([&] { return root->navigator().topRoute() != editor; })) << c.reference;
            EXPECT_EQ(lastSent("PUT").address, kUpdate + QString::fromLatin1(c.address));
        } else {
            ASSERT_TRUE(waitUntil([&] { return shownMessage() == QStringLiteral("Le serveur est injoignable : la modification du produit n'a pas été envoyée. Vous pouvez réessayer."); }));
            EXPECT_EQ(puts(), before);
            EXPECT_EQ(root->navigator().topRoute(), editor);
        }
    }
}
