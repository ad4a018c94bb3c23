/*
 * Drives the package pages (grid, detail with its editor, creation) inside the real navigation
 * tree while a scripted backend answers. The helpers walk the path a user takes, from the main
 * screen through a tile or card to the page, and wait for each load before handing the page over.
 * Tests then act through clicks and keys, or call a page method directly when the button is hidden
 * or disabled, and compare the recorded requests and the message on show. Answers a page needs
 * while opening must be registered before the helper that opens it. The last tests cover a
 * creation whose reply never arrives.
 */
#include "app/config/app_localizations.h"
#include "app/data/requests/http_transport.h"
#include "app/data/signed_in_session.h"
#include "app/data/writes/unsettled_write_checker.h"
#include "app/data/writes/unsettled_writes.h"
#include "app/presentation/components/pos_package_tile.h"
#include "app/presentation/components/record_list_model.h"
#include "app/presentation/components/selected_product_package.h"
#include "app/presentation/components/snack_bar.h"
#include "app/presentation/components/titled_sheet.h"
#include "app/presentation/navigation/message_host.h"
#include "app/presentation/navigation/navigator.h"
#include "app/presentation/screens/catalogue/create_item_screen.h"
#include "app/presentation/screens/history/history_texts.h"
#include "app/presentation/screens/catalogue/management_tile.h"
#include "app/utils/now_source.h"
#include "app/presentation/screens/catalogue/pos_products_screen.h"
#include "app/presentation/screens/shell/main_screen.h"
#include "app/presentation/screens/catalogue/create_package_screen.h"
#include "app/presentation/screens/catalogue/package_detail.h"
#include "app/presentation/screens/catalogue/packages_management_screen.h"
#include "app/utils/globals.h"
#include "app/utils/unawaited.h"
#include "support/app_root.h"
#include "support/backend_fixture.h"
#include "support/failure_replies.h"
#include "support/recorded_requests.h"
#include "support/named_child.h"
#include "support/page_result.h"
#include "support/screenshots.h"
#include "support/wait_until.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using namespace std::chrono_literals;

namespace {

const QString kApi = QStringLiteral("https://tg.merchant-backend.test/api/");
const QString kPackages = kApi + QStringLiteral("Packages/GetAllPackages");
const QString kProducts = kApi + QStringLiteral("Products/GetAllProducts");
const QString kCreate = kApi + QStringLiteral("Packages/CreatePackage");
// The slash in the code P/1 is percent-encoded, so the code stays one path segment. A request sent
// with a bare slash would not match this address.
const QString kDetail = kApi + QStringLiteral("Packages/P%2F1");
const QString kUpdate = kApi + QStringLiteral("Packages/updatePackage/P%2F1");

// The order matters: openDetail() clicks row 1, which has to be P/1. The lower-case label of PK-7
// serves the search that must ignore case.
const char* kPackageList = R"([{"code":"PK-7","label":"pack petit-déjeuner","productCount":4},)"
                           R"({"code":"P/1","label":"Pack Fête","productCount":2}])";
// P1 has a whole quantity and P2 a fractional one, so both ways of stepping a quantity can be
// tested on one package.
const char* kDetails = R"({"code":"P/1","label":"Pack Fête","contents":[)"
                       R"({"productId":"P1","reference":"BIS-01","name":"Bissap","sellingPrice":1000,"quantity":1},)"
                       R"({"productId":"P2","reference":"GIN-02","name":"Gingembre","sellingPrice":500,"quantity":1.5}]})";
// A is sold by the piece, B by weight.
const char* kCatalogue = R"([{"productid":"A","name":"Attiéké","reference":"ATT-1","sellingprice":2000},)"
                         R"({"productid":"B","name":"Bissap","reference":"BIS-01","sellingprice":1500,"isDecimal":true},)"
                         R"({"productid":"P3","name":"Jus de baobab","reference":"BAO-3","sellingprice":700}])";

// The permissions are a JSON array pasted in as text. The storage location piece ends with its own
// comma, so leaving it out still gives valid JSON.
ResultModel session(const QString& permissions, bool storageLocation = true)
{
    return ResultModel::fromJson(QStringLiteral(R"({"isSuccess":true,"token":"tok-SECRET-packages","beneficiaryId":"B-7",)")
                                 + (storageLocation ? QStringLiteral(R"("storagelocationId":"SL-1",)") : QString())
                                 + QStringLiteral(R"("permissions":)") + permissions + QStringLiteral("}"));
}

// The cast is unchecked: Record must be the type the list's model really holds. The result refers
// to the model's own records, so it is read at once or copied before the list changes.
template <typename Record>
const std::vector<Record>& recordsOf(QListView* list)
{
    return static_cast<RecordListModel<Record>*>(list->model())->records();
}

} // namespace

// Shares one navigation tree and the helpers that reach each page in it. Requests are counted over
// the whole test, so the counts expected include those made on the way to a page.
class PackagesScreensTest : public BackendTest {
protected:
    void SetUp() override
    {
        BackendTest::SetUp();
        // This session holds the right to edit packages; tests about a missing right replace it
        // before opening a page.
        SignedInSession::instance().replace(session(QStringLiteral(R"(["MOB.Catalog.Dezidu","MOB.Package.Edit"])")));
        // These answers serve the main screen and the pages reached through it. Tests register the
        // same address again to change one of them.
        backend->on("GET", kApi + QStringLiteral("setting/GetAllSettings")).reply(200, "[]");
        backend->on("GET", kApi + QStringLiteral("CashRegisterSession/GetCurrentSession")).reply(404);
        backend->on("GET", kApi + QStringLiteral("Category/GetAllCategoryForProductCreation")).reply(200, "[]");
        backend->on("GET", kApi + QStringLiteral("BeneficiaryUnit")).reply(200, "[]");
        backend->on("GET", kPackages).reply(200, kPackageList);
        backend->on("GET", kDetail).reply(200, kDetails);
        backend->on("GET", kProducts).reply(200, kCatalogue);
    }
    void TearDown() override
    {
        root.reset();
        // One test switches to English. Setting French back here keeps the French texts expected
        // elsewhere valid even if that test stops halfway.
        AppLocalizations::setActiveLanguage(QStringLiteral("fr"));
        BackendTest::TearDown();
    }

    MainScreen* openMain(TabScreen tab)
    {
        root = makeAppRoot(network);
        auto* main = new MainScreen(appOwners(), BeneficiaryType::pos);
        root->navigator().pushAndRemoveAll(main);
        // The tabs are searched after the version check is over, so the selection is made on a
        // main screen that has finished starting.
        EXPECT_TRUE(waitUntil([&] { return main->versionChecked(); }));
        // The tab is found by the screen it shows and not by a fixed index. If no tab shows that
        // screen, the selection is left as it was.
        for (int i = 0; i < int(main->tabs().size()); ++i)
            if (main->tabs()[size_t(i)].screen == tab)
                main->selectTab(i);
        return main;
    }
    // Waits until the route on top is of the type asked for, and returns null after a recorded
    // failure if it never is. With QWidget every route matches, so the dialog a test expects must
    // already be on top when this is called.
    template <typename Page>
    Page* page()
    {
        Page* found = nullptr;
        EXPECT_TRUE(waitUntil([&] { return (found = qobject_cast<Page*>(root->navigator().topRoute())) != nullptr; }));
        return found;
    }
    // The packages grid opened from the hub's tile, once loaded.
    PackagesManagementScreen* openGrid()
    {
        MainScreen* main = openMain(TabScreen::posProducts);
        EXPECT_TRUE(waitUntil([&] { return count("GET", kPackages) > 0; })) << "the selling screen's own load";
        // The selling screen loads packages on its own. The pause lets late requests arrive, so
        // that the count taken next holds those made before the grid opened.
        QTest::qWait(50);
        packageLoads = count("GET", kPackages);
        qobject_cast<PosProductsScreen*>(main->currentTab())->tile(ManagementScreen::packages)->click();
        auto* grid = page<PackagesManagementScreen>();
        // Expects the two packages of the default list; a test that replaced the list before
        // opening the grid would fail here.
        EXPECT_TRUE(waitUntil([&] { return !grid->isLoading() && grid->packages().size() == 2; }));
        return grid;
    }
    // The detail of "P/1" opened from its tile, once loaded.
    PackageDetail* openDetail()
    {
        PackagesManagementScreen* grid = openGrid();
        QListView* view = grid->grid();
        // A list view receives mouse events on its viewport, and visualRect() gives coordinates in
        // that viewport.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(view->model()->index(1, 0)).center());
        auto* detail = page<PackageDetail>();
        EXPECT_TRUE(waitUntil([&] { return !detail->isLoading() && detail->details(); }));
        return detail;
    }
    // The creation page opened from the Créer tab's card, once the catalogue has come.
    CreatePackageScreen* openCreation()
    {
        MainScreen* main = openMain(TabScreen::createItem);
        main->currentTab()->findChild<QAbstractButton*>(QStringLiteral("createPackageCard"))->click();
        auto* creation = page<CreatePackageScreen>();
        // Waits for the three products of the default catalogue. A test that wants to see the page
        // before they come has to open it by hand.
        EXPECT_TRUE(waitUntil([&] { return !creation->isLoading() && creation->products().size() == 3; }));
        return creation;
    }
    // Clicks a row of the composition list, which selects it or takes it out again. The point is
    // worked out from the row's rectangle in the viewport, so the row has to be in view.
    static void tapRow(QListView* list, int row)
    {
        const QRect rect = list->visualRect(list->model()->index(row, 0));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(rect.right() - 120, rect.center().y()));
    }
    // The fields belong to a selected row. For any other row the result is null, which is also how
    // tests see that the fields have closed.
    static QLineEdit* rowField(QListView* list, const QString& productId, const char* field)
    {
        QWidget* fields = list->findChild<QWidget*>(QStringLiteral("packageRowFields_") + productId);
        return fields ? child<QLineEdit>(fields, field) : nullptr;
    }
    // Replaces the text as a user would, with key events, because setText() does not emit
    // QLineEdit's textEdited signal. An empty text just leaves the field cleared.
    static void retype(QLineEdit* field, const QString& text)
    {
        field->setFocus();
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Backspace);
        QTest::keyClicks(field, text);
    }
    // The pills of a line are areas drawn by the delegate and not widgets, so the click position
    // is asked of the delegate. It is worked out again for each press because it depends on the
    // line's current content.
    static void pressLine(PackageDetail* detail, const QString& productId, PackageLineDelegate::Pill pill)
    {
        QListView* list = detail->lines();
        const auto& items = recordsOf<EditablePackageItem>(list);
        for (int row = 0; row < int(items.size()); ++row)
            if (items[size_t(row)].productId == productId) {
                const QRect rect = list->visualRect(list->model()->index(row, 0));
                QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                                  PackageLineDelegate::pillRect(rect, items[size_t(row)], list->font(), pill).center());
                return;
            }
        ADD_FAILURE() << "no line " << productId.toStdString();
    }
    // Method and address must both match exactly, and the count runs from the start of the test.
    int count(const QByteArray& method, const QString& address) const
    {
        int n = 0;
        for (const RecordedRequest& request : backend->requests())
            n += request.method == method && request.address == address ? 1 : 0;
        return n;
    }
    // Gives the body of the latest request of this method, whatever its address, or a default
    // value if there was none.
    rec::Json lastBody(const QByteArray& method) const
    {
        rec::Json body;
        for (const RecordedRequest& request : backend->requests())
            if (request.method == method)
                body = request.json();
        return body;
    }
    // Closes the messages shown and queued, so that the next one shows at once.
    void clearMessages()
    {
        while (root->navigator().messages().current())
            root->navigator().messages().removeCurrentSnackBar();
    }
    // Empty when nothing shows, or when what shows is not a SnackBarMessage.
    QString shownMessage() const
    {
        auto* bar = qobject_cast<SnackBarMessage*>(root->navigator().messages().current());
        return bar ? bar->text() : QString();
    }
    // Points into the page's own list, so look the line up again after an edit instead of keeping
    // the pointer. A product that is not in the package gives null.
    const EditablePackageItem* line(PackageDetail* detail, const QString& productId) const
    {
        for (const EditablePackageItem& item : detail->items())
            if (item.productId == productId)
                return &item;
        return nullptr;
    }

    // Declared before root so that it outlives the widgets, since members are destroyed in reverse
    // order.
    SimulatedNetwork network;
    std::unique_ptr<RootView> root;
    int packageLoads = 0; // package list requests before the grid opened
};

// ---- the grid ----------------------------------------------------------------------------------

TEST_F(PackagesScreensTest, TheGridSearchesLabelAndCodeAndKeepsItsTilesWhenARefreshFails)
{
    PackagesManagementScreen* grid = openGrid();
    // The grid makes one request of its own on top of those counted before it opened.
    EXPECT_EQ(count("GET", kPackages), packageLoads + 1);
    EXPECT_EQ(PosPackageTile::countText(grid->packages().front()), QStringLiteral("Produits: 4"));
    saveScreenshots(*root, QStringLiteral("packages_grid"));

    const struct {
        const char* query;
        QStringList codes;
    } cases[] = {
        {"PACK PETIT", {"PK-7"}},      // capitals find a lower-case label
        {"p/1", {"P/1"}},              // the code is searched too
        {"pack", {"PK-7", "P/1"}},     // the backend's order is kept
        {"zzz", {}},
    };
    for (const auto& c : cases) {
        grid->searchField()->setText(QString::fromUtf8(c.query));
        // The codes are gathered in row order, so the comparison checks the order as well as the
        // matches.
        QStringList codes;
        for (const PackageSummary& summary : recordsOf<PackageSummary>(grid->grid()))
            codes << summary.code;
        EXPECT_EQ(codes, c.codes) << c.query;
    }
    EXPECT_TRUE(child<QLabel>(grid, "packagesEmptyText")->isVisible()) << "no match although packages exist";
    EXPECT_EQ(child<QLabel>(grid, "packagesEmptyText")->text(), QStringLiteral("No display value."));
    // The last query matched nothing; clearing it brings both tiles back, so that the count after
    // the failed refresh means something.
    grid->searchField()->clear();

    backend->on("GET", kPackages).reply(500, "{}");
    child<QAbstractButton>(grid, "packagesRefresh")->click();
    // Two requests since the grid was asked for: its first load and this refresh.
    ASSERT_TRUE(waitUntil([&] { return count("GET", kPackages) == packageLoads + 2 && !grid->isLoading(); }));
    EXPECT_TRUE(child<QLabel>(grid, "packagesNotice")->isVisible());
    EXPECT_EQ(child<QLabel>(grid, "packagesNotice")->text(), QStringLiteral("Non actualisé : le serveur a répondu par une erreur."));
    EXPECT_EQ(recordsOf<PackageSummary>(grid->grid()).size(), 2u) << "the tiles are kept";
    EXPECT_TRUE(grid->grid()->isVisible());

    AppLocalizations::setActiveLanguage(QStringLiteral("en"));
    EXPECT_EQ(PosPackageTile::countText(grid->packages().front()), QStringLiteral("Products: 4"));
    // The count text is built when it is asked for, so it is in English at once. The placeholder
    // belongs to a widget that has to be told of the change, hence the wait.
    EXPECT_TRUE(waitUntil([&] { return grid->searchField()->placeholderText() == QStringLiteral("Search"); }));
    AppLocalizations::setActiveLanguage(QStringLiteral("fr"));
}

TEST_F(PackagesScreensTest, ATileOpensItsDetailAndTheGridComesBackAsItWas)
{
    PackageDetail* detail = openDetail();
    EXPECT_EQ(count("GET", kDetail), 1) << "the code travels as one escaped segment";
    EXPECT_EQ(detail->items().size(), 2u);
    // The backend's whole number 1 is displayed with one decimal.
    EXPECT_EQ(PackageLineDelegate::quantityText(*line(detail, QStringLiteral("P1"))), QStringLiteral("1.0"));
    saveScreenshots(*root, QStringLiteral("package_detail_view"));
    root->navigator().pop();
    auto* grid = page<PackagesManagementScreen>();
    // Gives a reload the time to show up in the count, which would otherwise prove nothing.
    QTest::qWait(100);
    EXPECT_EQ(count("GET", kPackages), packageLoads + 1) << "no reload on return";
    EXPECT_EQ(recordsOf<PackageSummary>(grid->grid()).size(), 2u);
}

TEST_F(PackagesScreensTest, WithoutTheRightOrWithoutDetailsThereIsNoAction)
{
    SignedInSession::instance().replace(session(QStringLiteral(R"(["MOB.Catalog.Dezidu"])")));
    PackageDetail* detail = openDetail();
    for (const char* action : {"packageEdit", "packageAddProduct", "packageCancelEdit", "packageSave"})
        EXPECT_FALSE(child<QWidget>(detail, action)->isVisible()) << action;
    // Called directly because the button is hidden: the method has to check the right itself.
    detail->startEditing();
    EXPECT_FALSE(detail->isEditing());
    // The rights read again while the page shows (the right granted, then withdrawn): the page
    // follows the session's rights, not those it was opened with.
    SignedInSession::instance().update(session(QStringLiteral(R"(["MOB.Catalog.Dezidu","MOB.Package.Edit"])")));
    // Read without waiting, so the page must react during the update itself.
    EXPECT_TRUE(child<QWidget>(detail, "packageEdit")->isVisible());
    SignedInSession::instance().update(session(QStringLiteral(R"(["MOB.Catalog.Dezidu"])")));
    EXPECT_FALSE(child<QWidget>(detail, "packageEdit")->isVisible());
    detail->startEditing();
    EXPECT_FALSE(detail->isEditing());

    // The right is given back first, so that the missing edit button below comes from the missing
    // details and not from the rights.
    SignedInSession::instance().replace(session(QStringLiteral(R"(["MOB.Catalog.Dezidu","MOB.Package.Edit"])")));
    backend->on("GET", kDetail).reply(404, "{}");
    // Pushed over the first detail page, which stays underneath; the second request for the same
    // address is this page's own.
    root->navigator().push(new PackageDetail(QStringLiteral("P/1")));
    auto* missing = page<PackageDetail>();
    ASSERT_TRUE(waitUntil([&] { return !missing->isLoading() && count("GET", kDetail) == 2; }));
    EXPECT_TRUE(child<QLabel>(missing, "packageMissing")->isVisible());
    EXPECT_EQ(child<QLabel>(missing, "packageMissing")->text(), QStringLiteral("Aucun detail de package trouve"));
    EXPECT_FALSE(child<QWidget>(missing, "packageEdit")->isVisible());
}

// ---- editing a package ----------------------------------------------------------------------------

TEST_F(PackagesScreensTest, OnlyTheDifferencesAreSentAndTheDetailIsReadAgain)
{
    PackageDetail* detail = openDetail();
    child<QAbstractButton>(detail, "packageEdit")->click();
    ASSERT_TRUE(detail->isEditing());
    EXPECT_TRUE(child<QWidget>(detail, "packageUpdateButton")->isVisible());

    // The three presses make the edits followed through the rest of the test: P2 goes, P1 rises
    // from 1 to 2, and the price dialog of P1 opens.
    pressLine(detail, QStringLiteral("P2"), PackageLineDelegate::Pill::bin);
    pressLine(detail, QStringLiteral("P1"), PackageLineDelegate::Pill::plus);
    pressLine(detail, QStringLiteral("P1"), PackageLineDelegate::Pill::pencil);
    auto* dialog = page<QWidget>();
    auto* amount = child<QLineEdit>(dialog, "packagePriceInput");
    EXPECT_EQ(amount->text(), QStringLiteral("1000"));
    // CFA francs have no cents: 1250,5 is refused with its reason; the grouped 1 250 is taken.
    amount->setText(QStringLiteral("1250,5"));
    QTest::keyClick(amount, Qt::Key_Return); // Enter validates
    // A dialog that wrongly accepted the amount would have the time to close before the route is
    // checked.
    QTest::qWait(50);
    EXPECT_EQ(root->navigator().topRoute(), dialog);
    EXPECT_EQ(child<QLabel>(dialog, "packagePriceError")->text(), QStringLiteral("Montant entier attendu : le F CFA n'a pas de centimes"));
    amount->setText(QStringLiteral("1 250"));
    QTest::keyClick(amount, Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return line(detail, QStringLiteral("P1"))->sellingPrice == 1250; }));
    // The thousands are separated by U+202F, a narrow no-break space, so the expected text is
    // written with its escape.
    EXPECT_EQ(line(detail, QStringLiteral("P1"))->roundedPrice() + QStringLiteral(" XOF"), QString::fromUtf8("1\u202F250 XOF"));
    saveScreenshots(*root, QStringLiteral("package_detail_edit"));

    // The dialog opens on the price and refuses a negative one, saying why.
    pressLine(detail, QStringLiteral("P1"), PackageLineDelegate::Pill::pencil);
    dialog = page<QWidget>();
    EXPECT_EQ(child<QLineEdit>(dialog, "packagePriceInput")->text(), QStringLiteral("1250"));
    child<QLineEdit>(dialog, "packagePriceInput")->setText(QStringLiteral("-3"));
    child<QAbstractButton>(dialog, "packagePriceConfirm")->click();
    QTest::qWait(50);
    EXPECT_EQ(root->navigator().topRoute(), dialog);
    EXPECT_EQ(child<QLabel>(dialog, "packagePriceError")->text(), QStringLiteral("Le montant ne peut pas être négatif"));
    // Cancelling must leave the price taken by the first dialog, 1250, and not the refused -3.
    child<QAbstractButton>(dialog, "packagePriceCancel")->click();
    ASSERT_TRUE(waitUntil([&] { return root->navigator().topRoute() == detail; }));
    EXPECT_EQ(line(detail, QStringLiteral("P1"))->sellingPrice, 1250);

    // A refusal keeps edit mode and every edit.
    backend->on("PUT", kUpdate).reply(400, "{}");
    child<QAbstractButton>(detail, "packageUpdateButton")->click();
    ASSERT_TRUE(waitUntil([&] { return count("PUT", kUpdate) == 1 && !detail->isSaving(); }));
    EXPECT_EQ(shownMessage(), QStringLiteral("Erreur lors de la mise a jour du package"));
    EXPECT_TRUE(detail->isEditing());
    // P2 is still gone after the refusal: one line left, and its id kept among those to remove.
    EXPECT_EQ(detail->items().size(), 1u);
    EXPECT_EQ(detail->removedProductIds(), QStringList({"P2"}));

    backend->on("PUT", kUpdate).reply(200, R"({"isSuccess":true})");
    // The first attempt went through the other button; both have to lead to the same save.
    child<QAbstractButton>(detail, "packageSave")->click();
    // The second request for the detail is the page reading the package again after the save. The
    // first one was made on opening.
    ASSERT_TRUE(waitUntil([&] { return count("PUT", kUpdate) == 2 && count("GET", kDetail) == 2 && !detail->isLoading(); }));
    // P1 goes out with its new price and the quantity 1 + 1 = 2, and P2 appears by its id alone.
    // The label was not touched, so it is not in the body.
    EXPECT_EQ(lastBody("PUT"),
              rec::Json::parse(R"({"addOrUpdateItems":[{"productId":"P1","sellingPrice":1250.0,"quantity":2}],"removeProductIds":["P2"]})"));
    EXPECT_EQ(shownMessage(), QStringLiteral("Package mis a jour avec succes."));
    EXPECT_FALSE(detail->isEditing());
    // The scripted detail still lists P2, so two lines coming back show that the page displays
    // what it read and not its own edits.
    EXPECT_EQ(detail->items().size(), 2u) << "what the backend holds";
}

TEST_F(PackagesScreensTest, WhatCountsAsAChange)
{
    PackageDetail* detail = openDetail();
    const QString p1 = QStringLiteral("P1");
    const QString p2 = QStringLiteral("P2");
    const QString p3 = QStringLiteral("P3");
    // Adds P3 from the catalogue sheet.
    const auto addBaobab = [&] {
        // The sheet is opened, its offer checked, then narrowed down to one product so that a
        // click on row 0 can be none other than P3.
        child<QAbstractButton>(detail, "packageAddProduct")->click();
        auto* sheet = page<TitledSheet>();
        auto* list = child<QListView>(sheet, "packageAddList");
        QStringList offered;
        for (const ProductModel& product : recordsOf<ProductModel>(list))
            offered << product.productId;
        EXPECT_FALSE(offered.contains(p1)) << "lines already there are not offered";
        // The capitals and the spaces around the word must not keep "Jus de baobab" from being
        // found.
        child<QLineEdit>(sheet, "packageAddSearch")->setText(QStringLiteral(" BAOBAB "));
        // An assertion in a lambda leaves the lambda alone, and requires it to return nothing.
        ASSERT_EQ(recordsOf<ProductModel>(list).size(), 1u);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(0, 0)).center());
        ASSERT_TRUE(waitUntil([&] { return root->navigator().topRoute() == detail && line(detail, p3); }));
    };
    // Each entry edits the open package and gives the body expected from a save. Raising and
    // lowering P1 goes 1, 2, 1 and counts as no change. A product added and then removed is still
    // named among the removed ones.
    const struct {
        const char* name;
        std::function<void()> edit;
        const char* sent; // nullptr: nothing is sent
    } cases[] = {
        {"nothing", [] {}, nullptr},
        {"raised then lowered back", [&] { detail->stepQuantity(p1, true); detail->stepQuantity(p1, false); }, nullptr},
        {"a label of spaces", [&] { detail->labelField()->setText(QStringLiteral("   ")); }, nullptr},
        {"the stored label with spaces", [&] { detail->labelField()->setText(QStringLiteral("  Pack Fête ")); }, nullptr},
        {"a new label, trimmed", [&] { detail->labelField()->setText(QStringLiteral(" Pack Noël ")); }, R"({"label":"Pack Noël"})"},
        {"removed then added again",
         [&] {
             detail->removeLine(p2);
             // The catalogue is cut down to P2 so that it sits in row 0. Its price, 650, differs
             // from the 500 stored in the package, which shows where the price of a line added
             // again comes from.
             backend->on("GET", kProducts).reply(200, R"([{"productid":"P2","name":"Gingembre","reference":"GIN-02","sellingprice":650}])");
             child<QAbstractButton>(detail, "packageAddProduct")->click();
             auto* sheet = page<TitledSheet>();
             auto* list = child<QListView>(sheet, "packageAddList");
             QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(0, 0)).center());
             ASSERT_TRUE(waitUntil([&] { return root->navigator().topRoute() == detail && line(detail, p2); }));
             // The line starts again at 1 and does not take back the 1.5 it had before it was
             // removed.
             EXPECT_EQ(line(detail, p2)->quantity.toDouble(), 1.0);
             // Restored because the entry after this one looks for P3 in the full catalogue.
             backend->on("GET", kProducts).reply(200, kCatalogue);
         },
         R"({"addOrUpdateItems":[{"productId":"P2","sellingPrice":650.0,"quantity":1}]})"},
        {"added then removed", [&] { addBaobab(); detail->removeLine(p3); }, R"({"removeProductIds":["P3"]})"},
    };
    // With every save refused, the package held by the backend never changes, so each entry is
    // compared with the same starting point.
    backend->on("PUT", kUpdate).reply(400, "{}");
    child<QAbstractButton>(detail, "packageEdit")->click();
    for (const auto& c : cases) {
        c.edit();
        const int before = count("PUT", kUpdate);
        unawaited(detail->_saveUpdate());
        if (!c.sent) {
            // Leaves time for a request that should not have been made.
            QTest::qWait(30);
            EXPECT_EQ(shownMessage(), QStringLiteral("Aucune modification fournie")) << c.name;
            EXPECT_EQ(count("PUT", kUpdate), before) << c.name;
        } else {
            ASSERT_TRUE(waitUntil([&] { return count("PUT", kUpdate) == before + 1 && !detail->isSaving(); })) << c.name;
            EXPECT_EQ(lastBody("PUT"), rec::Json::parse(c.sent)) << c.name;
        }
        // Cancelling and editing again drops the edits, so that entries do not add up.
        child<QAbstractButton>(detail, "packageCancelEdit")->click();
        child<QAbstractButton>(detail, "packageEdit")->click();
        EXPECT_EQ(detail->items().size(), 2u) << "cancel drops the edits of " << c.name;
    }

    // Steps: tenths for a decimal quantity, units for a whole one, never below one step.
    detail->stepQuantity(p2, true);
    EXPECT_EQ(PackageLineDelegate::quantityText(*line(detail, p2)), QStringLiteral("1.6"));
    // Two steps down from 1.6 pass through 1.5 and end at 1.4.
    detail->stepQuantity(p2, false);
    detail->stepQuantity(p2, false);
    EXPECT_EQ(PackageLineDelegate::quantityText(*line(detail, p2)), QStringLiteral("1.4"));
    // P1 stands at 1, which is already its smallest step, so lowering it changes nothing.
    detail->stepQuantity(p1, false);
    EXPECT_EQ(line(detail, p1)->quantity.toDouble(), 1.0);
}

// ---- creating a package -----------------------------------------------------------------------------

// A composition row's quantity goes through the amount reader: a slip such as "1,5,2" or a scanned
// barcode is no quantity (refused at creation), never quietly 1 nor trillions.
TEST(SelectedProductPackageQuantity, IsReadAsATypedAmount)
{
    // An empty field reads as 1 and the refused texts read as 0, the value that creation turns
    // down. "2e3" is refused rather than read as 2000, and the 13 digits of a barcode are refused
    // too.
    const struct {
        const char* typed;
        double read;
    } cases[] = {
        {"", 1.0}, {"2", 2.0}, {" 1,5 ", 1.5}, {"1,5,2", 0.0}, {"4006381333931", 0.0}, {"2e3", 0.0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SelectedProductPackageDelegate::readQuantity(QString::fromLatin1(c.typed)), c.read) << c.typed;
    // Passing false asks for a whole number, so the 1,5 accepted in the table is refused here.
    EXPECT_EQ(SelectedProductPackageDelegate::readQuantity(QStringLiteral("1,5"), false), 0.0) << "a whole-number product";
    // The result tells three cases apart: no value for an empty field, NaN for a text that is
    // refused, and a number otherwise.
    EXPECT_FALSE(SelectedProductPackageDelegate::readPrice(QString()).has_value()) << "the catalogue price";
    // Tested with isnan because NaN does not compare equal to anything, itself included. Dropping
    // the letter from 1e9 would have left 19.
    EXPECT_TRUE(std::isnan(*SelectedProductPackageDelegate::readPrice(QStringLiteral("1e9")))) << "refused, not 19";
}

TEST_F(PackagesScreensTest, TheCompositionRowsReportTheirFields)
{
    CreatePackageScreen* creation = openCreation();
    QListView* list = creation->productList();
    const QString a = QStringLiteral("A");
    const QString b = QStringLiteral("B");

    // Row 0 is A in the default catalogue. The tap selects it and opens its two fields, filled
    // with the catalogue price and a quantity of 1.
    tapRow(list, 0);
    ASSERT_EQ(creation->selectedIds(), QStringList({a}));
    EXPECT_FALSE(creation->customPrices().contains(a)) << "the catalogue price is not stored";
    EXPECT_EQ(creation->productQuantities().value(a), 1.0);
    QLineEdit* price = rowField(list, a, "packageRowPrice");
    QLineEdit* quantity = rowField(list, a, "packageRowQuantity");
    ASSERT_TRUE(price && quantity);
    EXPECT_EQ(price->text(), QStringLiteral("2000"));
    EXPECT_EQ(quantity->text(), QStringLiteral("1"));

    // The price is stored while it is being typed; no Enter or change of focus is needed.
    retype(price, QStringLiteral("1800"));
    EXPECT_EQ(creation->customPrices().value(a), 1800.0);
    creation->selectionBadge()->click();
    ASSERT_TRUE(waitUntil([&] { return creation->selectedSheet() != nullptr; }));
    // Copied, because the record belongs to the sheet's list and the sheet is closed a few lines
    // below.
    const SelectedProductPackage inSheet = recordsOf<SelectedProductPackage>(creation->selectedSheetList()).front();
    // A narrow no-break space groups the thousands, and ordinary no-break spaces keep the amount,
    // F and CFA on one line.
    EXPECT_EQ(SelectedProductPackageDelegate::priceLine(inSheet), QString::fromUtf8("1\u202F800\u00A0F\u00A0CFA"));
    EXPECT_TRUE(SelectedProductPackageDelegate::showsChangedPrice(inSheet));
    EXPECT_EQ(creation->selectedSheet()->titleLabel()->text(), QStringLiteral("Produits sélectionnés (1)"));
    saveScreenshots(*root, QStringLiteral("package_creation_sheet"));
    creation->selectedSheet()->close();
    ASSERT_TRUE(waitUntil([&] { return root->navigator().topRoute() == creation; }));

    retype(price, QString());
    // No entry at all, rather than a stored 0, is what makes the selling price apply again.
    EXPECT_FALSE(creation->customPrices().contains(a)) << "a cleared price falls back on the selling price";

    // What a field cannot take stays as typed and the field says so; it is never read as what is
    // left once characters are dropped.
    retype(quantity, QStringLiteral("1,5"));
    EXPECT_EQ(quantity->text(), QStringLiteral("1,5"));
    // A has no isDecimal flag in the catalogue, unlike B, which accepts the same text further
    // down.
    EXPECT_TRUE(quantity->property("refused").toBool()) << "a whole-number product takes no separator";
    // A refused quantity is stored as 0 instead of keeping the last good value, so that creation
    // is blocked and not done with a number the field no longer shows.
    EXPECT_EQ(creation->productQuantities().value(a), 0.0) << "which creation refuses";
    retype(quantity, QStringLiteral("2"));
    EXPECT_FALSE(quantity->property("refused").toBool());
    retype(price, QStringLiteral("1e9"));
    EXPECT_EQ(price->text(), QStringLiteral("1e9"));
    EXPECT_TRUE(price->property("refused").toBool());
    EXPECT_FALSE(price->toolTip().isEmpty());
    // The refused price leaves no entry, which would look the same as a cleared field; the field's
    // refused mark is what tells them apart, and creation has to heed it.
    EXPECT_FALSE(creation->customPrices().contains(a)) << "never 19, nor the catalogue price";
    creation->nameField()->setText(QStringLiteral("Pack"));
    creation->createButton()->click();
    // Read straight after the press: the form is checked before anything is sent.
    EXPECT_EQ(shownMessage(), QStringLiteral("Prix invalide : le champ encadré en rouge dit pourquoi (survolez-le)"));
    EXPECT_FALSE(creation->isCreating());
    retype(price, QStringLiteral("12.34"));
    EXPECT_TRUE(price->property("refused").toBool()) << "no cents";
    EXPECT_EQ(price->toolTip(), QStringLiteral("Montant entier attendu : le F CFA n'a pas de centimes"));
    retype(price, QStringLiteral("1 234"));
    EXPECT_FALSE(price->property("refused").toBool());
    // Copied from the list's model to see that the row's record holds the quantity typed in its
    // field.
    SelectedProductPackage rowA = recordsOf<SelectedProductPackage>(list).front();
    EXPECT_EQ(SelectedProductPackageDelegate::quantityLine(rowA), QStringLiteral("Qté: 2.0"));

    tapRow(list, 1);
    // B is sold by weight, so the separator is accepted.
    retype(rowField(list, b, "packageRowQuantity"), QStringLiteral("1,5"));
    EXPECT_EQ(creation->productQuantities().value(b), 1.5);
    saveScreenshots(*root, QStringLiteral("package_creation"));

    // A tap on a selected row takes it out with the fields' values kept in the row.
    tapRow(list, 0);
    EXPECT_EQ(creation->selectedIds(), QStringList({b}));
    // The fields go a little later than the tap, and the pointers taken earlier go with them. From
    // here on they are looked up again.
    EXPECT_TRUE(waitUntil([&] { return rowField(list, a, "packageRowPrice") == nullptr; })) << "the fields close";
    tapRow(list, 0);
    // The price comes back exactly as typed, with its grouping space, while the stored value is
    // the number 1234.
    EXPECT_EQ(rowField(list, a, "packageRowPrice")->text(), QStringLiteral("1 234"));
    EXPECT_EQ(creation->customPrices().value(a), 1234);
    EXPECT_EQ(creation->productQuantities().value(a), 2.0);
}

TEST_F(PackagesScreensTest, APackageIsCreatedWithItsProductsInTheOrderTheyWerePicked)
{
    // The delay leaves a moment in which the page is open without its catalogue. That is also why
    // the page is opened by hand here: openCreation() would wait the moment away.
    backend->on("GET", kProducts).reply(200, kCatalogue).after(300ms);
    MainScreen* main = openMain(TabScreen::createItem);
    main->currentTab()->findChild<QAbstractButton*>(QStringLiteral("createPackageCard"))->click();
    auto* creation = page<CreatePackageScreen>();
    EXPECT_FALSE(creation->createButton()->isVisible()) << "hidden until the catalogue has come";
    ASSERT_TRUE(waitUntil([&] { return creation->products().size() == 3 && creation->createButton()->isVisible(); }));
    // Without the delay again, so that later loads answer at once.
    backend->on("GET", kProducts).reply(200, kCatalogue);
    QListView* list = creation->productList();

    // The method is called directly because the button stays disabled with nothing selected. The
    // first call has neither a name nor products, the second has a name.
    unawaited(creation->_createPackage());
    creation->nameField()->setText(QStringLiteral("Pack midi"));
    unawaited(creation->_createPackage());
    EXPECT_EQ(shownMessage(), QStringLiteral("Veuillez sélectionner au moins un produit"));
    EXPECT_FALSE(creation->createButton()->isEnabled());

    // B is taken before A, against the catalogue's order, so that the order in the body can be
    // told from the order of the rows.
    tapRow(list, 1); // B
    tapRow(list, 0); // A
    retype(rowField(list, QStringLiteral("A"), "packageRowPrice"), QStringLiteral("1800"));
    // An emptied quantity counts as 1, which the body checked below confirms.
    retype(rowField(list, QStringLiteral("B"), "packageRowQuantity"), QString());
    EXPECT_EQ(creation->createButton()->text(), QStringLiteral("Créer Package (2)"));

    // A name of spaces does not count as a name. The one set after it has spaces around it, which
    // are trimmed when sent but kept in the field.
    creation->nameField()->setText(QStringLiteral("   "));
    creation->createButton()->click();
    EXPECT_EQ(shownMessage(), QStringLiteral("Veuillez saisir un nom pour le package"));
    creation->nameField()->setText(QStringLiteral(" Pack midi "));

    // A line of nothing is refused, as the package editor refuses it.
    retype(rowField(list, QStringLiteral("B"), "packageRowQuantity"), QStringLiteral("0"));
    creation->createButton()->click();
    EXPECT_EQ(shownMessage(), QStringLiteral("La quantite doit etre strictement positive"));
    EXPECT_FALSE(creation->isCreating());
    // Emptied again so that B goes back to a quantity of 1 and the next attempts get past this
    // check.
    retype(rowField(list, QStringLiteral("B"), "packageRowQuantity"), QString());

    // B leaves the catalogue and is still sent.
    backend->on("GET", kProducts).reply(200, R"([{"productid":"A","name":"Attiéké","reference":"ATT-1","sellingprice":2000}])");
    child<QAbstractButton>(creation, "createPackageRefresh")->click();
    // The catalogue now holds A alone, while B must stay selected with the price it had when it
    // was picked.
    ASSERT_TRUE(waitUntil([&] { return creation->products().size() == 1 && !creation->isLoading(); }));

    // Without a storage location nothing is sent.
    SignedInSession::instance().replace(session(QStringLiteral(R"(["MOB.Catalog.Dezidu"])"), false));
    creation->createButton()->click();
    ASSERT_TRUE(waitUntil([&] { return !creation->isCreating(); }));
    EXPECT_TRUE(shownMessage().startsWith(QStringLiteral("Erreur lors de la création: "))) << shownMessage().toStdString();
    // The count is of the whole test so far, so it also covers the refused presses above.
    EXPECT_EQ(count("POST", kCreate), 0);
    // The storage location is put back, so the next press reaches the backend.
    SignedInSession::instance().replace(session(QStringLiteral(R"(["MOB.Catalog.Dezidu"])")));

    // A slow refusal: the overlay takes every press meanwhile, the backend's words are told, and
    // everything typed stays.
    backend->on("POST", kCreate).reply(400, R"({"message":"Produit B indisponible"})").after(1500ms);
    const QPoint button = creation->createButton()->geometry().center();
    creation->createButton()->click();
    ASSERT_TRUE(creation->overlay()->isVisible());
    saveScreenshots(*root, QStringLiteral("package_creation_overlay"));
    // These clicks are aimed at the button's place while the request is pending. The single POST
    // counted below shows that none of them started another one.
    for (int i = 0; i < 3; ++i)
        QTest::mouseClick(creation, Qt::LeftButton, {}, button);
    ASSERT_TRUE(waitUntil([&] { return !creation->isCreating(); }));
    EXPECT_EQ(count("POST", kCreate), 1);
    EXPECT_EQ(shownMessage(), QStringLiteral("Produit B indisponible"));
    EXPECT_EQ(creation->nameField()->text(), QStringLiteral(" Pack midi "));
    EXPECT_EQ(creation->selectedIds(), QStringList({"B", "A"}));
    // The three lists go by position: B with quantity 1 and its catalogue price 1500, then A with
    // quantity 1 and the typed 1800.
    EXPECT_EQ(lastRequestTo(*backend, "POST", kCreate).json(), rec::Json::parse(R"({"label":"Pack midi","storageLocationId":"SL-1","productIds":["B","A"],)"
                                                 R"("quantities":[1,1],"sellingPrices":[1500.0,1800.0]})"));

    backend->on("POST", kCreate).reply(200, R"({"isSuccess":true})");
    // Nothing is typed again before this press: the form kept after the refusal is what gets sent.
    creation->createButton()->click();
    ASSERT_TRUE(waitUntil([&] { return root->navigator().currentPage() == main; }));
    EXPECT_EQ(count("POST", kCreate), 2);
    EXPECT_EQ(shownMessage(), QStringLiteral("Package créé avec succès"));

    // The page closes with true.
    backend->on("GET", kProducts).reply(200, kCatalogue);
    std::optional<QVariant> result;
    auto owner = std::make_shared<int>(0);
    // Pushed by the test itself and not through the card, because the value it closes with has to
    // be caught.
    auto* again = new CreatePackageScreen;
    unawaited(awaitPageResult(&root->navigator(), again, &result, owner));
    ASSERT_TRUE(waitUntil([&] { return again->products().size() == 3 && !again->isLoading(); }));
    tapRow(again->productList(), 2);
    again->nameField()->setText(QStringLiteral("Pack soir"));
    again->createButton()->click();
    // The result stays empty until the page closes, so having a value is the sign that it did.
    ASSERT_TRUE(waitUntil([&] { return result.has_value(); }));
    EXPECT_EQ(*result, QVariant(true));
}

// A package whose reply is lost may have been made: it goes through the record of unsettled
// writes, and the package list is asked for a package of that name that was not listed before it
// was sent (an earlier package of the same name is never taken for it). Not found, it is being
// checked until its settle time, and nothing is sent again meanwhile.
TEST_F(PackagesScreensTest, APackageWhoseReplyIsLostIsLookedUpBeforeItIsSentAgain)
{
    // PK-3 already has the name about to be used, so the name alone must not be enough to
    // recognise the new package.
    const QByteArray before = R"([{"code":"PK-7","label":"pack petit-déjeuner","productCount":4},)"
                              R"({"code":"PK-3","label":"Pack midi","productCount":2}])";
    // PK-9 is the new one. Its label is in lower case while the form says "Pack midi", so names
    // are compared without regard to case.
    const QByteArray withNew = R"([{"code":"PK-7","label":"pack petit-déjeuner","productCount":4},)"
                            R"({"code":"PK-3","label":"Pack midi","productCount":2},{"code":"PK-9","label":"pack midi","productCount":1}])";
    enum class Told { made, notMade, notConfirmed };
    const struct {
        const char* name;
        std::optional<QByteArray> after; // the list once the package is sent; none: it does not come
        Told told;
    } cases[] = {
        {"a new package of that name", withNew, Told::made},
        {"only the earlier one", before, Told::notMade},
        {"no list after the send", std::nullopt, Told::notConfirmed},
    };
    HttpTransport::defaultTimeLimit = 1000ms; // a request that never gets its answer gives up after this
    // Every way of losing the reply is combined with every list, since what the user is told must
    // depend on the list and not on how the reply was lost.
    for (const LostReply& loss : lostReplies()) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(loss.name) + ", " + c.name);
            // All the cases use the same name, so a creation left unsettled by one would still be
            // held against the next.
            UnsettledWrites::instance().removeAll();
            CreatePackageScreen* creation = openCreation();
            QPointer<CreatePackageScreen> alive(creation);
            tapRow(creation->productList(), 0);
            creation->nameField()->setText(QStringLiteral("Pack midi"));
            const int sentBefore = count("POST", kCreate);
            // Shared with the scripted answer, so that a test can change the list while the page
            // is waiting, without registering the answer again.
            auto after = std::make_shared<std::optional<QByteArray>>(c.after);
            listBeforeAndAfterCreation(*backend, kPackages, kCreate, before, after);
            loss.lose(backend->on("POST", kCreate));
            creation->createButton()->click();
            // The page may already be closed, so the pointer is tested before the page is asked
            // anything.
            ASSERT_TRUE(waitUntil([&] { return count("POST", kCreate) == sentBefore + 1 && (alive.isNull() || !creation->isCreating()); }));
            switch (c.told) {
            case Told::made:
                ASSERT_TRUE(waitUntil([&] { return alive.isNull(); })) << "made: the page closes";
                EXPECT_EQ(shownMessage(), QStringLiteral("Package créé avec succès"));
                break;
            case Told::notMade:
                // Not found yet: being checked until the settle time; a press looks it up and sends
                // nothing. Past the settle time, not found, it is said not made and sent again.
                ASSERT_FALSE(alive.isNull()) << "the page stays";
                EXPECT_TRUE(shownMessage().startsWith(QStringLiteral("La création du package est en cours de vérification")))
                    << shownMessage().toStdString();
                EXPECT_TRUE(creation->isUnconfirmed());
                EXPECT_EQ(creation->createButton()->text(), QStringLiteral("Vérifier la création"));
                // The background checker is stopped so that the look-ups and messages that follow
                // come from the presses.
                UnsettledWriteChecker::instance().stop();
                creation->createButton()->click();
                ASSERT_TRUE(waitUntil([&] { return !creation->isCreating(); }));
                // Within the settle time an empty look-up proves nothing yet, as the package may
                // still turn up, so the press must not send it again.
                EXPECT_EQ(count("POST", kCreate), sentBefore + 1);
                clearMessages(); // what follows is told at once
                // Moves the clock one minute past the settle time instead of waiting for it. An
                // empty look-up then counts as an answer.
                setNowSource([] { return QDateTime::currentDateTime().addSecs(UnsettledWrites::defaultSettleTime.count() + 60); });
                creation->createButton()->click();
                ASSERT_TRUE(waitUntil([&] {
                    return shownMessage() == QStringLiteral("La création du package n'a pas été enregistrée : vous pouvez recommencer.");
                })) << shownMessage().toStdString();
                ASSERT_TRUE(waitUntil([&] { return !creation->isCreating(); }));
                EXPECT_FALSE(creation->isUnconfirmed());
                // The label is the ordinary one again, with the one product still selected.
                EXPECT_EQ(creation->createButton()->text(), QStringLiteral("Créer Package (1)"));
                backend->on("POST", kCreate).reply(200, R"({"code":"PK-9"})");
                // This press is a real second send: the first creation has been settled as not
                // made, so it no longer holds the page back.
                creation->createButton()->click();
                ASSERT_TRUE(waitUntil([&] { return alive.isNull(); })) << "sent again";
                EXPECT_EQ(count("POST", kCreate), sentBefore + 2);
                // Back to the real clock, or the next cases would run in the shifted time.
                setNowSource({});
                break;
            case Told::notConfirmed: {
                ASSERT_FALSE(alive.isNull()) << "the page stays";
                EXPECT_TRUE(shownMessage().startsWith(QStringLiteral("La création du package est en cours de vérification")))
                    << shownMessage().toStdString();
                EXPECT_TRUE(creation->isUnconfirmed());
                EXPECT_EQ(creation->createButton()->text(), QStringLiteral("Vérifier la création"));
                EXPECT_EQ(creation->nameField()->text(), QStringLiteral("Pack midi")) << "the form stays";
                // A press looks the package up again and sends nothing; found, it is made.
                *after = withNew;
                // Counted just before the press, so that exactly one more list request can be
                // expected from it.
                const int lists = count("GET", kPackages);
                creation->createButton()->click();
                ASSERT_TRUE(waitUntil([&] { return alive.isNull(); })) << "found by the second look-up";
                EXPECT_EQ(shownMessage(), QStringLiteral("Package créé avec succès"));
                EXPECT_EQ(count("GET", kPackages), lists + 1);
                EXPECT_EQ(count("POST", kCreate), sentBefore + 1) << "never sent twice";
                break;
            }
            }
            // Replaces the answer that depended on this case's list, so the next case opens on the
            // default one.
            backend->on("GET", kPackages).reply(200, kPackageList);
        }
    }
}

// A package whose reply was lost and that the background checker finds made later: the page that
// holds it is cleared and closes at once, as after its own answer; it never offers to create it
// again.
TEST_F(PackagesScreensTest, APackageFoundLaterByTheCheckerClosesThePageHoldingIt)
{
    const QByteArray before = R"([{"code":"PK-3","label":"Pack midi","productCount":2}])";
    // PK-9 is listed with 1 product although two are picked below: the package is recognised by
    // its name and by not having been listed before.
    const QByteArray withNew = R"([{"code":"PK-3","label":"Pack midi","productCount":2},{"code":"PK-9","label":"Pack midi","productCount":1}])";
    HttpTransport::defaultTimeLimit = 1000ms;
    UnsettledWrites::instance().removeAll();
    CreatePackageScreen* creation = openCreation();
    QPointer<CreatePackageScreen> alive(creation);
    tapRow(creation->productList(), 0);
    tapRow(creation->productList(), 1);
    creation->nameField()->setText(QStringLiteral("Pack midi"));
    const int sentBefore = count("POST", kCreate);
    // Starts as the earlier list, so that the page's own look-up finds nothing and the creation
    // stays unsettled.
    auto after = std::make_shared<std::optional<QByteArray>>(before);
    listBeforeAndAfterCreation(*backend, kPackages, kCreate, before, after);
    backend->on("POST", kCreate).closeWithoutAnswer();
    creation->createButton()->click();
    ASSERT_TRUE(waitUntil([&] { return count("POST", kCreate) == sentBefore + 1 && !creation->isCreating(); }));
    // The record is kept under a key that ends with the name in lower case, so "Pack midi" and
    // "pack midi" share one.
    const std::optional<UnsettledWrite> write = UnsettledWrites::instance().on(QStringLiteral("package:new:pack midi"));
    // Has to stop the test when there is no record, because its id is read below.
    ASSERT_TRUE(write);
    EXPECT_EQ(creation->createButton()->text(), QStringLiteral("Vérifier la création"));

    *after = withNew;
    // Runs the check at once instead of waiting for the checker's own time. The page is not
    // touched, so what follows comes from the checker alone.
    QCoro::waitFor(UnsettledWriteChecker::instance().checkNow(write->id));
    ASSERT_TRUE(waitUntil([&] { return alive.isNull(); })) << "the page closes once the package is found";
    // Said by the page, or by the notice of writes settled in the background.
    EXPECT_TRUE(shownMessage() == QStringLiteral("Package créé avec succès")
                || shownMessage() == QStringLiteral("La création du package a bien été enregistrée."))
        << shownMessage().toStdString();
    // Settled by looking the package up, without a second creation.
    EXPECT_EQ(count("POST", kCreate), sentBefore + 1);
    backend->on("GET", kPackages).reply(200, kPackageList);
}
