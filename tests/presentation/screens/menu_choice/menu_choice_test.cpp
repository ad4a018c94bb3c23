/*
 * Checks the module chooser: which tiles a merchant sees, how large they are, and where a tile or
 * a back request leads. Each test sets the global session first and then opens the chooser,
 * because the tiles depend on that session. The chooser is pushed on the navigator of a real
 * application root, so the tests can also check which pages remain on the stack. Expected labels
 * are French, the language restored after the one test that changes it.
 */
#include "app/presentation/screens/menu_choice/menu_choice.h"

#include "app/config/app_localizations.h"
#include "app/presentation/screens/main_screen/main_screen.h"
#include "app/utils/globals.h"
#include "support/app_root.h"
#include "support/temp_store.h"
#include "support/wait_until.h"

#include <QAbstractButton>
#include <QDir>
#include <QLabel>
#include <QTest>

namespace {

class MenuChoiceTest : public TempStoreTest {
protected:
    void SetUp() override
    {
        // The base class prepares its store first. The session globals are cleared before the root
        // is built, so that it starts signed out.
        TempStoreTest::SetUp();
        isAuth = false;
        currentAuth.reset();
        root = makeAppRoot(network);
    }
    void TearDown() override
    {
        // The root goes before the session is cleared, so its pages do not outlive the session
        // they were built on.
        root.reset();
        currentAuth.reset();
    }

    // Writes the global session directly, without a sign-in request. An absent code and an empty
    // one are kept apart, because they lead to different labels.
    static void signInAs(std::optional<QString> code, std::optional<QString> name)
    {
        ResultModel session;
        session.isSuccess = true;
        session.beneficiaryId = QStringLiteral("B-7");
        session.beneficiaryCatCode = std::move(code);
        session.beneficiaryCatName = std::move(name);
        currentAuth = session;
    }

    // Pushes on top of whatever is shown; a caller that opens several choosers in turn has to pop
    // each one.
    MenuChoice* openChooser()
    {
        auto* chooser = new MenuChoice;
        root->navigator().push(chooser);
        return chooser;
    }

    static QStringList tileLabels(const MenuChoice& chooser)
    {
        // The labels keep the order of the tiles, so a comparison checks their order as well.
        QStringList labels;
        for (const MenuTile* tile : chooser.tiles())
            labels << tile->text();
        return labels;
    }

    SimulatedNetwork network;
    std::unique_ptr<MyApp> root;
};

} // namespace

TEST_F(MenuChoiceTest, TheMerchantCategoryDecidesWhichTilesShowAndWhatTheySay)
{
    // A category name can replace the label of one tile: "01" renames Food, "1" renames Point de
    // vente and an empty code renames Deal. An empty name keeps the usual label, as in the first
    // case. The codes "01" and "1" are distinct. Without a code, or without a session, all five
    // tiles keep their own labels.
    struct Case {
        bool signedIn;
        std::optional<QString> code;
        std::optional<QString> name;
        QStringList labels;
    } cases[] = {
        {true, QStringLiteral("01"), QStringLiteral(""), {"Food", "Deal", "Point de vente"}},
        {true, QStringLiteral("01"), QStringLiteral("Maquis"), {"Maquis", "Deal", "Point de vente"}},
        {true, QStringLiteral("300"), std::nullopt, {"Deal", "Point de vente", "Billeterie"}},
        {true, QStringLiteral("400"), std::nullopt, {"Deal", "Point de vente", "Gaz"}},
        {true, QStringLiteral("1"), QStringLiteral("Supérette"), {"Deal", "Supérette"}},
        {true, QStringLiteral("RES"), QStringLiteral("Restaurant"), {"Deal", "Point de vente"}},
        {true, QStringLiteral(""), QStringLiteral("Commerce"), {"Food", "Commerce", "Point de vente", "Billeterie", "Gaz"}},
        {true, std::nullopt, QStringLiteral("Commerce"), {"Food", "Deal", "Point de vente", "Billeterie", "Gaz"}},
        {false, std::nullopt, std::nullopt, {"Food", "Deal", "Point de vente", "Billeterie", "Gaz"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code.value_or(QStringLiteral("<none>")).toStdString());
        // Clears the session of the previous case, so that the signed-out case really has none.
        currentAuth.reset();
        if (c.signedIn)
            signInAs(c.code, c.name);
        MenuChoice* chooser = openChooser();
        EXPECT_EQ(tileLabels(*chooser), c.labels);
        EXPECT_EQ(chooser->scrolls(), c.labels.size() > 2) << "the grid scrolls only with more than two tiles";
        root->navigator().pop();
    }
}

TEST_F(MenuChoiceTest, TileSizesFollowTheWindow)
{
    // Width or height alone is enough for a larger size: 1200 x 500 gets the middle tiles by its
    // width and 800 x 700 by its height, while 1199 x 699 falls one pixel short of both and gets
    // the smallest.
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
    // With code 300 the chooser includes the menuTile_event tile clicked below.
    signInAs(QStringLiteral("300"), std::nullopt);
    // Opened from the account screen, over a main screen: that one goes too.
    QPointer<MainScreen> earlier = new MainScreen(BeneficiaryType::pos);
    root->navigator().pushAndRemoveAll(earlier);
    MenuChoice* chooser = openChooser();
    QTest::mouseClick(chooser->findChild<QAbstractButton*>(QStringLiteral("menuTile_event")), Qt::LeftButton);

    const QList<QWidget*> pages = root->navigator().pages();
    ASSERT_EQ(pages.size(), 1);
    auto* opened = qobject_cast<MainScreen*>(pages.first());
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(opened->accountType(), BeneficiaryType::event);
    // QPointer becomes null when the widget is destroyed. The deletion may come on a later turn of
    // the event loop, hence the wait.
    EXPECT_TRUE(waitUntil([&] { return earlier.isNull(); })) << "the earlier main screen is released";
}

TEST_F(MenuChoiceTest, BackAsksToQuitAndNoLeavesTheChooserOnScreen)
{
    signInAs(QStringLiteral("1"), std::nullopt);
    auto* earlier = new MainScreen(BeneficiaryType::pos);
    root->navigator().pushAndRemoveAll(earlier);
    MenuChoice* chooser = openChooser();

    for (const char* language : {"fr", "en"}) {
        SCOPED_TRACE(language);
        // The language is set before the back request, because the dialog takes its texts when it
        // is made.
        AppLocalizations::setActiveLanguage(QString::fromLatin1(language));
        QTest::keyClick(chooser, Qt::Key_Left, Qt::AltModifier); // a back request
        ASSERT_TRUE(root->navigator().isModalOnTop());
        // Three levels: the earlier main screen, the chooser and the dialog. A second dialog from
        // the same request would make it four.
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
    // The language is global and would carry over into other tests.
    AppLocalizations::setActiveLanguage(QStringLiteral("fr"));
}

TEST_F(MenuChoiceTest, ScreenshotOfTheChooser)
{
    signInAs(QStringLiteral("01"), QStringLiteral("Restaurant"));
    openChooser();
    EXPECT_TRUE(root->grab().save(QDir(screenshotFolder()).filePath(QStringLiteral("menu_choice.png"))));
    // Without a session the second picture shows all five modules, where the first shows the three
    // of code "01".
    currentAuth.reset();
    root->navigator().pop();
    openChooser();
    EXPECT_TRUE(root->grab().save(QDir(screenshotFolder()).filePath(QStringLiteral("menu_choice_all_modules.png"))));
}
