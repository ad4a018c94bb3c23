/*
 * Drives the category tree and the category editor with clicks, against a backend whose replies
 * are scripted route by route. A test scripts the routes, opens the tree from the hub, clicks a
 * row or the pencil's place in it, and then reads the screen, the shown message and the requests
 * the backend received. A reply has to be scripted before the action that asks for it, so tests
 * re-script a route just ahead of opening, refreshing or saving. Negative checks wait a little
 * before they count, to give an unwanted request time to appear.
 */
#include "app/presentation/screens/catalogue/categories_management_screen.h"

#include "app/data/signed_in_session.h"
#include "app/utils/globals.h"
#include "app/config/app_localizations.h"
#include "app/data/writes/unsettled_writes.h"
#include "app/data/local_storage.h"
#include "app/data/storage_keys.h"
#include "app/presentation/components/busy_button.h"
#include "app/presentation/components/custom_button.h"
#include "app/presentation/components/toggle_switch.h"
#include "app/presentation/screens/auth/register_form_field.h"
#include "app/presentation/screens/catalogue/catalogue_list_page.h"
#include "app/presentation/screens/catalogue/edit_category_screen.h"
#include "support/management_fixture.h"
#include "support/named_child.h"
#include "support/screenshots.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>
#include <QTreeView>

using namespace std::chrono_literals;

namespace {

// Boissons holds three levels; Vide has neither children nor description.
const char* kTree = R"([
  {"productcategorycode":"BOI","name":"Boissons","description":"Fraîches et chaudes","istop":true,"isActive":true,
   "image":"https://pictures.merchant-services.test/gone.png","childProductCategories":[
     {"productcategorycode":"JUS","name":"Jus","productcategoryparentcode":"BOI","description":"Pressés","childProductCategories":[
        {"productcategorycode":"AGR","name":"Agrumes","productcategoryparentcode":"JUS","childProductCategories":[
           {"productcategorycode":"CIT","name":"Citron vert","productcategoryparentcode":"AGR"}]}]}]},
  {"productcategorycode":"A/B","name":"Vide"}
])";

} // namespace

// Holds the scripted routes and the click helpers shared by the tests. The helpers report a failed
// wait with EXPECT and still return their pointer, because a function that returns a value cannot
// use ASSERT; a failed opening may therefore hand back null.
class CategoriesManagementTest : public ManagementScreenTest {
protected:
    static inline const QString kForCreation = kApi + QStringLiteral("Category/GetAllCategoryForProductCreation");
    static inline const QString kAll = kApi + QStringLiteral("Category/GetAllCategory");
    // Ends with a slash because the category code is appended as one path segment. A code with a
    // slash in it has to be percent-encoded there: "A/B" is expected at
    // ".../UpdateCategory/A%2FB".
    static inline const QString kUpdate = kApi + QStringLiteral("Category/UpdateCategory/");

    void SetUp() override
    {
        ManagementScreenTest::SetUp();
        AppLocalizations::setActiveLanguage(QStringLiteral("fr"));
        // Gives the edit right by default, so that clicks on the pencil open the editor; the test
        // about rights signs in again with other ones.
        signInWith(QStringLiteral(R"(["MOB.Category.Edit"])"));
        backend->on("GET", kForCreation).reply(200, kTree);
        // The fallback list holds a single category whose name is not in kTree, so the rows on
        // screen tell which of the two lists filled the tree.
        backend->on("GET", kAll).reply(200, R"([{"productcategorycode":"ALL","name":"Depuis la liste complète"}])");
        backend->on("GET", kApi + QStringLiteral("Products/GetAllProducts")).reply(200, "[]");
        // The picture of Boissons cannot be loaded, and the tests still expect its address to be
        // sent back unchanged on a save.
        backend->on("GET", QStringLiteral("https://pictures.merchant-services.test/gone.png")).reply(404, "");
        backend->on("PUT", kUpdate + QStringLiteral("BOI")).reply(200, "{}");
        backend->on("PUT", kUpdate + QStringLiteral("A%2FB")).reply(200, "{}");
        backend->on("PUT", kUpdate + QStringLiteral("JUS")).reply(200, "{}");
    }

    CategoriesManagementScreen* openCategories()
    {
        auto* page = openFromHub<CategoriesManagementScreen>(ManagementScreen::categories);
        // Testing page first makes a null page count as not ready, so the wait fails cleanly
        // instead of dereferencing null.
        EXPECT_TRUE(waitUntil([&] { return page && !page->isLoading(); }));
        return page;
    }
    // Reads the root rows from the model, not from the painted view, so expanded or collapsed
    // children make no difference to the result.
    static QStringList topLevel(CategoriesManagementScreen* page)
    {
        QStringList out;
        const QAbstractItemModel* model = page->tree()->model();
        for (int row = 0; row < model->rowCount(); ++row)
            out << model->index(row, 0).data().toString();
        return out;
    }
    static QStackedWidget* body(CategoriesManagementScreen* page) { return child<QStackedWidget>(page, "categoriesBody"); }
    // visualRect gives viewport coordinates, hence the click on the viewport and not on the tree
    // itself. The row has to be laid out: a child whose parent is collapsed has an empty
    // rectangle, so parents must be expanded first.
    static void clickAt(QTreeView* tree, const QModelIndex& index, bool onPencil)
    {
        const QRect row = tree->visualRect(index);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, onPencil ? CategoryNodeDelegate::pencilRect(row).center() : row.center());
    }
    EditCategoryScreen* openEditor(CategoriesManagementScreen* page, const QModelIndex& index)
    {
        clickAt(page->tree(), index, true);
        return top<EditCategoryScreen>();
    }
    static void save(EditCategoryScreen* editor) { editor->saveButton()->button()->click(); }
};

// ---- the tree ----------------------------------------------------------------------------------

TEST_F(CategoriesManagementTest, TheTreeNestsEachLevelAndSearchesTheTopLevelOnly)
{
    CategoriesManagementScreen* page = openCategories();
    QTreeView* tree = page->tree();
    EXPECT_EQ(topLevel(page), QStringList({"Boissons", "Vide"}));
    EXPECT_EQ(CategoryNodeDelegate::subtitle(page->categories()[1]), std::nullopt);
    EXPECT_EQ(CategoryNodeDelegate::subtitle(page->categories()[0]), QStringLiteral("Fraîches et chaudes"));

    // A tap opens a category with children; each level sits 24 further in.
    QModelIndex node = tree->model()->index(0, 0);
    std::vector<int> lefts;
    // Walks Boissons, Jus, Agrumes, Citron vert: four left edges are noted, but three taps are
    // made, as the fourth node has no children. The ASSERT stops the walk when a tap fails, since
    // deeper rows would then have no rectangle to measure.
    for (int level = 0; level < 4; ++level) {
        lefts.push_back(tree->visualRect(node).left());
        if (level < 3) {
            clickAt(tree, node, false);
            ASSERT_TRUE(tree->isExpanded(node)) << level;
            node = tree->model()->index(0, 0, node);
        }
    }
    EXPECT_EQ(node.data().toString(), QStringLiteral("Citron vert"));
    // With a first edge at x, the edges expected are x, x + 24, x + 48 and x + 72. Differences are
    // compared, so the margin before the first level does not matter.
    for (size_t i = 1; i < lefts.size(); ++i)
        EXPECT_EQ(lefts[i] - lefts[i - 1], 24) << i;
    clickAt(tree, node, false); // a leaf has no tap
    EXPECT_EQ(root->navigator().currentPage(), page);
    saveScreenshots(*root, QStringLiteral("categories_management"));

    auto* search = child<QLineEdit>(page, "categoriesSearch");
    // Upper case against "Boissons" shows that the search ignores case.
    search->setText(QStringLiteral("BOIS"));
    EXPECT_EQ(topLevel(page), QStringList({"Boissons"}));
    search->setText(QStringLiteral("citron"));
    EXPECT_EQ(body(page)->currentIndex(), CatalogueListPage::emptyPage) << "sub-categories are not searched";
    EXPECT_EQ(child<QLabel>(page, "categoriesEmptyText")->text(), QStringLiteral("No display value."));
}

TEST_F(CategoriesManagementTest, TheFallbackListIsAskedOnlyWhenTheFirstGivesNothing)
{
    backend->on("GET", kForCreation).reply(200, "[]");
    CategoriesManagementScreen* page = openCategories();
    EXPECT_EQ(body(page)->currentIndex(), CatalogueListPage::emptyPage);
    // The selling screen behind asks the full list once for itself.
    ASSERT_TRUE(waitUntil([&] { return count("GET", kAll) >= 1; }));
    // A second request would come after the first was counted. Waiting here lets it arrive, so the
    // count of 1 below means something.
    QTest::qWait(100);
    EXPECT_EQ(count("GET", kAll), 1) << "an empty list is an answer";

    // A failure, unlike the empty list above, makes the page turn to the full list, whose one
    // category is then shown.
    backend->on("GET", kForCreation).reply(500, "{}");
    page = openCategories();
    EXPECT_EQ(topLevel(page), QStringList({"Depuis la liste complète"}));

    // The first list still answers 500 from the step above, so with this one failing too the
    // refresh has no source left.
    backend->on("GET", kAll).reply(500, "{}");
    child<QToolButton>(page, "categoriesRefresh")->click();
    ASSERT_TRUE(waitUntil([&] { return !shownMessage().isEmpty() && !page->isLoading(); }));
    EXPECT_EQ(shownMessage(), QStringLiteral("Une erreur est survenue. Veuillez réessayer plus tard."));
    EXPECT_EQ(topLevel(page), QStringList({"Depuis la liste complète"})) << "the tree is kept";
}

TEST_F(CategoriesManagementTest, WithoutTheEditRightThereIsNoPencil)
{
    // Replaces the rights given in SetUp by a list without the category edit right.
    signInWith(QStringLiteral(R"(["MOB.Catalog.Dezidu"])"));
    CategoriesManagementScreen* page = openCategories();
    EXPECT_FALSE(qobject_cast<CategoryNodeDelegate*>(page->tree()->itemDelegate())->canEdit());
    // Clicks where the pencil would be, on Vide: it has no children, so the tap cannot be taken
    // for an expansion either.
    clickAt(page->tree(), page->tree()->model()->index(1, 0), true);
    QTest::qWait(100);
    EXPECT_EQ(root->navigator().currentPage(), page);

    // The rights read again while the tree shows: the pencil follows them.
    ResultModel::Changes granted;
    granted.permissions = QStringList{QStringLiteral("MOB.Catalog.Dezidu"), QStringLiteral("MOB.Category.Edit")};
    // Updates the session while the same page stays open. The page is not reopened, so the editor
    // opening below shows that the right is read again.
    SignedInSession::instance().update(signedInRecord()->copyWith(granted));
    EXPECT_NE(openEditor(page, page->tree()->model()->index(1, 0)), nullptr);
}

TEST_F(CategoriesManagementTest, InEnglish)
{
    // SetUp made French the active language; the English texts below come from this stored choice,
    // which is why it is written before the page opens.
    QCoro::waitFor(LocalStorage(StorageKeys::appLanguage).setData(QStringLiteral("en")));
    CategoriesManagementScreen* page = openCategories();
    EXPECT_EQ(child<QLabel>(page, "categoriesTitle")->text(), QStringLiteral("Categories"));
    EXPECT_EQ(child<QLineEdit>(page, "categoriesSearch")->placeholderText(), QStringLiteral("Search"));
    saveScreenshots(*root, QStringLiteral("categories_management_en"));
    EditCategoryScreen* editor = openEditor(page, page->tree()->model()->index(1, 0));
    child<QLineEdit>(editor, "editCategoryName")->clear();
    save(editor);
    // The line edit is a direct child of the form field that carries the error text, so the parent
    // is where the message is read.
    auto* name = qobject_cast<RegisterFormField*>(child<QWidget>(editor, "editCategoryName")->parentWidget());
    EXPECT_EQ(name->errorText(), QStringLiteral("Required data"));
    saveScreenshots(*root, QStringLiteral("edit_category_en"));
    QCoro::waitFor(LocalStorage(StorageKeys::appLanguage).setData(QStringLiteral("fr")));
}

// ---- the editor --------------------------------------------------------------------------------

TEST_F(CategoriesManagementTest, TheEditorSendsTheCategoryBackAndTheTreeReloadsOnlyAfterASave)
{
    CategoriesManagementScreen* page = openCategories();
    QTreeView* tree = page->tree();
    // Taken once the opening load is over, so later checks compare with it: equal after going
    // back, one more after a save.
    const int loads = count("GET", kForCreation);

    // A top-level category without flags: off and on; its parent goes as null.
    EditCategoryScreen* editor = openEditor(page, tree->model()->index(1, 0));
    // Vide carries neither flag in kTree: a missing "istop" reads as off, while a missing
    // "isActive" reads as on.
    EXPECT_FALSE(child<ToggleSwitch>(editor, "editCategoryIsTop")->isChecked());
    EXPECT_TRUE(child<ToggleSwitch>(editor, "editCategoryIsActive")->isChecked());
    root->navigator().pop();
    ASSERT_TRUE(waitUntil([&] { return root->navigator().currentPage() == page; }));
    QTest::qWait(100);
    EXPECT_EQ(count("GET", kForCreation), loads) << "back does not reload";

    editor = openEditor(page, tree->model()->index(1, 0));
    // Blanks count as an empty name, so the form reports a required field and sends no PUT.
    child<QLineEdit>(editor, "editCategoryName")->setText(QStringLiteral("   "));
    save(editor);
    auto* name = qobject_cast<RegisterFormField*>(child<QWidget>(editor, "editCategoryName")->parentWidget());
    EXPECT_EQ(name->errorText(), QStringLiteral("Champ requis"));
    QTest::qWait(50);
    EXPECT_EQ(count("PUT", kUpdate + QStringLiteral("A%2FB")), 0);

    // The blanks around the name are trimmed before sending: the body below holds "Vide-poches".
    child<QLineEdit>(editor, "editCategoryName")->setText(QStringLiteral(" Vide-poches "));
    save(editor);
    ASSERT_TRUE(waitUntil([&] { return root->navigator().currentPage() == page; }));
    EXPECT_EQ(shownMessage(), QStringLiteral("Mise à jour effectuée avec succès"));
    EXPECT_EQ(lastSent("PUT").address, kUpdate + QStringLiteral("A%2FB"));
    // Compared as serialised text, so a null in place of an empty string, or the other way round,
    // makes the check fail.
    EXPECT_EQ(lastSent("PUT").json().dump(),
              rec::Json::parse(R"({"Productcategorycode":"A/B","Name":"Vide-poches","Description":null,"Istop":false,)"
                               R"("IsActive":true,"Productcategoryparentcode":null,"Image":null})").dump());
    ASSERT_TRUE(waitUntil([&] { return count("GET", kForCreation) == loads + 1 && !page->isLoading(); })) << "a save reloads";

    // The top category: the description cleared goes as null, the picture goes back unchanged.
    editor = openEditor(page, tree->model()->index(0, 0));
    saveScreenshots(*root, QStringLiteral("edit_category"));
    child<QPlainTextEdit>(editor, "editCategoryDescription")->setPlainText(QStringLiteral("  "));
    save(editor);
    ASSERT_TRUE(waitUntil([&] { return root->navigator().currentPage() == page; }));
    EXPECT_EQ(lastSent("PUT").json().dump(),
              rec::Json::parse(R"({"Productcategorycode":"BOI","Name":"Boissons","Description":null,"Istop":true,)"
                               R"("IsActive":true,"Productcategoryparentcode":null,"Image":"https://pictures.merchant-services.test/gone.png"})")
                  .dump());
}

TEST_F(CategoriesManagementTest, ASubCategoryKeepsItsParentAndARefusalKeepsTheForm)
{
    CategoriesManagementScreen* page = openCategories();
    QTreeView* tree = page->tree();
    const QModelIndex top = tree->model()->index(0, 0);
    // Jus has a row to click once its parent is expanded, so this tap must come before its editor
    // is opened.
    clickAt(tree, top, false);
    backend->on("PUT", kUpdate + QStringLiteral("JUS")).reply(400, R"({"message":"Catégorie verrouillée"})");
    EditCategoryScreen* editor = openEditor(page, tree->model()->index(0, 0, top));
    // Jus has no "istop" in kTree, so the switch starts off and this click turns it on; the checks
    // below find it on in the form and in the request.
    child<ToggleSwitch>(editor, "editCategoryIsTop")->click();
    save(editor);
    // Refused: the backend's words, the form as it was typed.
    ASSERT_TRUE(waitUntil([&] { return shownMessage() == QStringLiteral("Catégorie verrouillée"); })) << shownMessage().toStdString();
    EXPECT_EQ(root->navigator().topRoute(), editor);
    EXPECT_FALSE(editor->isCoveredByLoader());
    EXPECT_TRUE(child<ToggleSwitch>(editor, "editCategoryIsTop")->isChecked());
    // Each value is read with null as the default, so a missing key fails its comparison instead
    // of raising an error.
    const rec::Json body = lastSent("PUT").json();
    EXPECT_EQ(body.value("Productcategoryparentcode", rec::Json()), "BOI");
    EXPECT_EQ(body.value("Description", rec::Json()), "Pressés");
    EXPECT_EQ(body.value("Istop", rec::Json()), true);

    // A 500 may follow a stored change: it is being checked, Save held, nothing sent again.
    backend->on("PUT", kUpdate + QStringLiteral("JUS")).reply(500, "{}");
    // Counted after the refused save, so the checks below measure what the 500 and the press after
    // it add: one request, not two.
    const int sent = count("PUT", kUpdate + QStringLiteral("JUS"));
    save(editor);
    ASSERT_TRUE(waitUntil([&] { return shownMessage().startsWith(QStringLiteral("La modification de la catégorie est en cours de vérification")); }))
        << shownMessage().toStdString();
    EXPECT_EQ(root->navigator().topRoute(), editor);
    EXPECT_FALSE(editor->saveButton()->button()->isEnabled());
    // Goes through the same button, now disabled; a click on a disabled button does nothing.
    save(editor);
    QTest::qWait(50);
    EXPECT_EQ(count("PUT", kUpdate + QStringLiteral("JUS")), sent + 1);
    // The unanswered change is still on record. The record is shared through instance(), so it is
    // emptied here and does not hold back a later save of Jus.
    UnsettledWrites::instance().removeAll();
}
