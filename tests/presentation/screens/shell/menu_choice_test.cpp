/*
 * Drives the module chooser inside a root view and checks which tiles the merchant category
 * yields, how tiles are sized and laid out, and what a tile or a back request does to the
 * navigation stack. Where a test opens a chooser, the session in place at that moment decides its
 * tiles, so the session is set first and the page pushed after it. That session is process-wide,
 * so the fixture clears it on both sides of a test. Results are read back from the navigator's
 * pages, while the sizing rules are checked through static functions that need no page.
 */
#include "app/presentation/screens/shell/menu_choice.h"

#include "app/config/app_localizations.h"
#include "app/presentation/screens/shell/main_screen.h"
#include "app/utils/globals.h"
#include "support/app_root.h"
#include "support/screenshots.h"
#include "support/temp_store.h"
#include "support/wait_until.h"
#include "app/data/signed_in_session.h"

#include <QAbstractButton>
#include <QDir>
#include <QLabel>
#include <QTest>

namespace {

class MenuChoiceTest : public TempStoreTest {
protected:
    void SetUp() override
    {
        TempStoreTest::SetUp();
        isAuth = false;
        // The session lives in a singleton that outlasts the fixture, so a test starts signed out
        // whatever the one before it left.
        SignedInSession::instance().replace(std::nullopt);
        root = makeAppRoot(network);
    }
    void TearDown() override
    {
        // The root view goes first, so that it is no longer there when the session changes under
        // it.
        root.reset();
        SignedInSession::instance().replace(std::nullopt);
    }

    // Replaces the whole session; only the category differs between calls. A nullopt leaves the
    // field absent, which the chooser tells apart from an empty string.
    static void signInAs(std::optional<QString> code, std::optional<QString> name)
    {
        ResultModel session;
        session.isSuccess = true;
        session.beneficiaryId = QStringLiteral("B-7");
        session.beneficiaryCatCode = std::move(code);
        session.beneficiaryCatName = std::move(name);
        SignedInSession::instance().replace(session);
    }

    // The page is handed to the navigator and nothing here deletes it, so the pointer must not be
    // used once the page has been popped.
    MenuChoice* openChooser()
    {
        auto* chooser = new MenuChoice;
        root->navigator().push(chooser);
        return chooser;
    }

    // Keeps the order of tiles(), so a comparison checks the order of the tiles as well as which
    // ones show.
    static QStringList tileLabels(const MenuChoice& chooser)
    {
        QStringList labels;
        for (const MenuTile* tile : chooser.tiles())
            labels << tile->text();
        return labels;
    }

    SimulatedNetwork network;
    // Declared after the network it is built with, so it is destroyed before it.
    std::unique_ptr<RootView> root;
};

} // namespace

TEST_F(MenuChoiceTest, TheMerchantCategoryDecidesWhichTilesShowAndWhatTheySay)
{
    // Codes are matched as text: "01" gives three tiles, "1" gives two. The category name replaces
    // the label of one tile, which depends on the code: the first for "01", "Point de vente" for
    // "1", "Boutique" for an empty code. An empty name keeps the default label, and for an
    // unlisted code such as "RES" or an absent one the name is ignored.
    struct Case {
        bool signedIn;
        std::optional<QString> code;
        std::optional<QString> name;
        QStringList labels;
    } cases[] = {
        {true, QStringLiteral("01"), QStringLiteral(""), {"Restauration", "Boutique", "Point de vente"}},
        {true, QStringLiteral("01"), QStringLiteral("Maquis"), {"Maquis", "Boutique", "Point de vente"}},
        {true, QStringLiteral("300"), std::nullopt, {"Boutique", "Point de vente", "Billeterie"}},
        {true, QStringLiteral("400"), std::nullopt, {"Boutique", "Point de vente", "Gaz"}},
        {true, QStringLiteral("1"), QStringLiteral("Supérette"), {"Boutique", "Supérette"}},
        {true, QStringLiteral("RES"), QStringLiteral("Restaurant"), {"Boutique", "Point de vente"}},
        {true, QStringLiteral(""), QStringLiteral("Commerce"), {"Restauration", "Commerce", "Point de vente", "Billeterie", "Gaz"}},
        {true, std::nullopt, QStringLiteral("Commerce"), {"Restauration", "Boutique", "Point de vente", "Billeterie", "Gaz"}},
        {false, std::nullopt, std::nullopt, {"Restauration", "Boutique", "Point de vente", "Billeterie", "Gaz"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code.value_or(QStringLiteral("<none>")).toStdString());
        // Without this the signed-out case would still see the session of the case before it.
        SignedInSession::instance().replace(std::nullopt);
        if (c.signedIn)
            signInAs(c.code, c.name);
        MenuChoice* chooser = openChooser();
        EXPECT_EQ(tileLabels(*chooser), c.labels);
        // The layout may need turns of the event loop to settle, so this waits instead of reading
        // once.
        EXPECT_TRUE(waitUntil([&] { return !chooser->scrolls(); })) << "every tile in sight at 1280 x 720";
        // Popped so that the next case opens its chooser on a stack of the same depth.
        root->navigator().pop();
    }
}

TEST_F(MenuChoiceTest, TileSizesFollowTheWindow)
{
    // Width or height alone is enough to earn a size: 1600 x 600 gets the large tiles by its
    // width, 1000 x 900 by its height. 1199 x 699 is one pixel short of the middle size both ways
    // and falls to the smallest.
    struct Case {
        QSize window;
        MenuChoice::TileMetrics metrics;
    } cases[] = {
        {{1600, 600}, {280, 210, 20}}, {{1000, 900}, {280, 210, 20}}, {{1200, 500}, {240, 180, 18}},
        {{800, 700}, {240, 180, 18}},  {{1199, 699}, {50, 30, 14}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MenuChoice::tileMetrics(c.window), c.metrics) << c.window.width() << "x" << c.window.height();
}

TEST_F(MenuChoiceTest, ATileLeavesTheMainScreenOfItsModuleAloneOnTheStack)
{
    // "300" is a category whose tiles include the event module, which the click below needs to
    // find.
    signInAs(QStringLiteral("300"), std::nullopt);
    // Opened from the account screen, over a main screen: that one goes too.
    QPointer<MainScreen> earlier = new MainScreen(BeneficiaryType::pos);
    root->navigator().pushAndRemoveAll(earlier);
    MenuChoice* chooser = openChooser();
    QTest::mouseClick(chooser->findChild<QAbstractButton*>(QStringLiteral("menuTile_event")), Qt::LeftButton);

    const QList<QWidget*> pages = root->navigator().pages();
    // An assertion, because first() below needs a list that is not empty.
    ASSERT_EQ(pages.size(), 1);
    auto* opened = qobject_cast<MainScreen*>(pages.first());
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(opened->accountType(), BeneficiaryType::event);
    // The QPointer turns null when the page is destroyed; the wait allows for a deletion left to
    // the event loop.
    EXPECT_TRUE(waitUntil([&] { return earlier.isNull(); })) << "the earlier main screen is released";
}

TEST_F(MenuChoiceTest, TheGridKeepsEveryTileInSightDownToTheLeastWindow)
{
    // The room is what the window leaves to the grid, 48 less in width and 238 less in height:
    // 1280 x 720 leaves 1232 x 482.
    struct Case {
        int tiles;
        QSize room;
        int columns;
        bool fits;
    } cases[] = {
        {2, {1872, 842}, 2, true},  // 1920 x 1080: two large tiles side by side
        {5, {1872, 842}, 3, true},  // five in two rows of three
        {5, {1152, 462}, 3, true},  // 1200 x 700, the least window
        {3, {1232, 482}, 3, true},  // 1280 x 720
        {5, {800, 300}, 2, false},  // smaller than any window: the tiles stop shrinking, the grid scrolls
    };
    for (const Case& c : cases) {
        const MenuChoice::GridShape shape = MenuChoice::gridShape(c.tiles, c.room);
        // Rounds up so that a part-filled row counts: five tiles in three columns make (5 + 2) / 3
        // = 2 rows.
        const int rows = (c.tiles + shape.columns - 1) / shape.columns;
        EXPECT_EQ(shape.columns, c.columns) << c.tiles << " in " << c.room.width() << "x" << c.room.height();
        // The width must fit in each case, even the one that scrolls; only the height may
        // overflow.
        EXPECT_LE(shape.columns * shape.tile.width() + (shape.columns - 1) * MenuChoice::kGridSpacing, c.room.width());
        EXPECT_EQ(rows * shape.tile.height() + (rows - 1) * MenuChoice::kGridSpacing <= c.room.height(), c.fits);
        EXPECT_GE(shape.tile.height(), MenuChoice::kMinimumTileHeight);
    }
}

TEST_F(MenuChoiceTest, EnterOnAFocusedTileOpensItsModule)
{
    signInAs(QStringLiteral("1"), std::nullopt);
    MenuChoice* chooser = openChooser();
    // A widget has keyboard focus only in the active window, so hasFocus() below depends on this.
    root->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(root.get()));
    auto* tile = chooser->findChild<QAbstractButton*>(QStringLiteral("menuTile_pos"));
    tile->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(tile->hasFocus());
    QTest::keyClick(tile, Qt::Key_Return);
    auto* opened = qobject_cast<MainScreen*>(root->navigator().currentPage());
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(opened->accountType(), BeneficiaryType::pos);
}

TEST_F(MenuChoiceTest, BackAsksToQuitAndNoLeavesTheChooserOnScreen)
{
    signInAs(QStringLiteral("1"), std::nullopt);
    // Puts a page under the chooser that back could return to, so staying put is not just for want
    // of one.
    auto* earlier = new MainScreen(BeneficiaryType::pos);
    root->navigator().pushAndRemoveAll(earlier);
    MenuChoice* chooser = openChooser();

    for (const char* language : {"fr", "en"}) {
        SCOPED_TRACE(language);
        AppLocalizations::setActiveLanguage(QString::fromLatin1(language));
        QTest::keyClick(chooser, Qt::Key_Left, Qt::AltModifier); // a back request
        ASSERT_TRUE(root->navigator().isModalOnTop());
        // Main screen, chooser and dialog make three; a dialog left from the first language would
        // make four.
        EXPECT_EQ(root->navigator().depth(), 3) << "one dialog";
        QWidget* dialog = root->navigator().topRoute();
        ASSERT_EQ(dialog->objectName(), QStringLiteral("yesDialog"));
        const QString question = QString::fromLatin1(language) == QLatin1String("fr")
                                   ? QStringLiteral("Voulez-vous vraiment quitter l'application ?")
                                   : QStringLiteral("Are you sure you want to exit the application?");
        const QList<QLabel*> texts = dialog->findChildren<QLabel*>();
        EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), [&](const QLabel* text) { return text->text() == question; }));
        QTest::mouseClick(dialog->findChild<QAbstractButton*>(QStringLiteral("yesDialogNo")), Qt::LeftButton);
        EXPECT_FALSE(root->navigator().isModalOnTop());
        EXPECT_EQ(root->navigator().currentPage(), chooser) << "even over a main screen, back never leaves";
    }
    // The active language outlives this test, so French is put back for those that follow.
    AppLocalizations::setActiveLanguage(QStringLiteral("fr"));
}

TEST_F(MenuChoiceTest, ScreenshotOfTheChooser)
{
    signInAs(QStringLiteral("01"), QStringLiteral("Restaurant"));
    openChooser();
    EXPECT_TRUE(root->grab().save(QDir(screenshotFolder()).filePath(QStringLiteral("menu_choice.png"))));
    // The first picture has the three tiles of "01"; with no session the reopened chooser shows
    // all five.
    SignedInSession::instance().replace(std::nullopt);
    root->navigator().pop();
    openChooser();
    EXPECT_TRUE(root->grab().save(QDir(screenshotFolder()).filePath(QStringLiteral("menu_choice_all_modules.png"))));
    // Every tile in sight at the least window, and a tile with the keyboard focus, for the pictures.
    MenuChoice* chooser = qobject_cast<MenuChoice*>(root->navigator().currentPage());
    ASSERT_NE(chooser, nullptr);
    root->resize(1200, 700);
    EXPECT_TRUE(waitUntil([&] { return !chooser->scrolls(); }));
    chooser->tiles().value(1)->setFocus(Qt::TabFocusReason);
    saveScreenshots(*root, QStringLiteral("menu_choice"));
}
