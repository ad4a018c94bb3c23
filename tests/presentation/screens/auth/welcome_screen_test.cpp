/*
 * Checks the welcome page's language switch, its rotating pictures, its late logo decoding and its
 * look in both themes. Tests of the language and the look build a whole root over a temporary
 * store, so a stored choice travels from the store through the holders to the page. Tests of the
 * pictures and the logo create the page alone on a manual clock, where time moves only when the
 * test advances it.
 */
#include "app/presentation/screens/auth/welcome_screen.h"

#include "app/data/local_storage.h"
#include "app/data/storage_keys.h"
#include "app/main/root_view.h"
#include "app/main/root_holders.h"
#include "app/main/root_registry.h"
#include "app/presentation/navigation/modal_overlay.h"
#include "app/presentation/navigation/navigator.h"
#include "app/presentation/screens/auth/language_chip.h"
#include "app/presentation/screens/auth/language_picker_sheet.h"
#include "app/presentation/state/language_cubit.h"
#include "app/presentation/state/theme_mode_cubit.h"
#include "app/utils/globals.h"
#include "app/utils/work_pool.h"
#include "support/manual_clock.h"
#include "support/temp_store.h"
#include "support/wait_until.h"

#include <QAbstractButton>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QThreadPool>

#include <qcoro/qcorotask.h>

#include <memory>

namespace {

using namespace std::chrono_literals;

const QString kFrenchTagline = QStringLiteral("La plateforme #1 pour gérer votre commerce en Afrique.");
const QString kEnglishTagline = QStringLiteral("The #1 platform to manage your business in Africa.");

class WelcomeScreenTest : public TempStoreTest {
protected:
    void SetUp() override
    {
        TempStoreTest::SetUp();
        isAuth = false;
    }

    // The application's root view as start-up makes it, the welcome screen as its first page.
    std::unique_ptr<RootView> makeRoot()
    {
        auto* registry = new RootRegistry;
        registerRootHolders(*registry);
        auto root = std::make_unique<RootView>(registry, AppServices{});
        root->resize(1280, 720);
        root->show();
        return root;
    }

    // Null when the current page is of another type, for instance if the root did not start on the
    // welcome page.
    static WelcomeScreen* welcomeOf(const RootView& root) { return qobject_cast<WelcomeScreen*>(root.navigator().currentPage()); }

    static bool hasLogo(const QWidget* welcome) { return !child<QLabel>(welcome, "brandLogo")->pixmap().isNull(); }

    template<typename T>
    static T* child(const QWidget* parent, const char* name)
    {
        return parent->findChild<T*>(QString::fromLatin1(name));
    }

    // Reads the four translated places as they are now, without waiting, so a caller can prove
    // that a switch took effect within the click.
    static void expectLanguage(const WelcomeScreen* welcome, const QString& code, const QString& tagline,
                               const QString& signIn, const QString& signUp)
    {
        EXPECT_EQ(child<LanguageChip>(welcome, "languageChip")->languageCode(), code);
        EXPECT_EQ(child<QLabel>(welcome, "welcomeTagline")->text(), tagline);
        EXPECT_EQ(child<QAbstractButton>(welcome, "signInButton")->text(), signIn);
        EXPECT_EQ(child<QAbstractButton>(welcome, "signUpButton")->text(), signUp);
    }

    ManualClock clock;
};

} // namespace

TEST_F(WelcomeScreenTest, WithNoLanguageChosenItSpeaksFrenchBeforeAndAfterTheHolderReadsTheStore)
{
    RootRegistry registry;
    // Only the language holder is registered, and lazily, so the page is first seen before init()
    // has read anything from the store.
    registry.registerLazy<LanguageCubit>(RootHolder::languageCubit, [] { return std::make_unique<LanguageCubit>(); });
    QWidget scope;
    // Placed under the same parent as the page before the page is built.
    registry.setParent(&scope);
    auto* welcome = new WelcomeScreen(clock, 7, &scope);

    EXPECT_EQ(welcome->getCurrentLangCode(), QStringLiteral("fr"));
    EXPECT_EQ(child<LanguageChip>(welcome, "languageChip")->languageCode(), QStringLiteral("fr"));
    EXPECT_EQ(child<QLabel>(welcome, "welcomeTagline")->text(), kFrenchTagline);

    // Reads the store, which holds no language. The page must stay French and not change once the
    // read is over.
    QCoro::waitFor(registry.get<LanguageCubit>().init());
    EXPECT_EQ(welcome->getCurrentLangCode(), QStringLiteral("fr"));
    EXPECT_EQ(child<LanguageChip>(welcome, "languageChip")->languageCode(), QStringLiteral("fr"));
    // The registry is a local object and scope is destroyed before it. Left as a child, it would
    // be deleted by scope and then destroyed a second time.
    registry.setParent(nullptr);
}

TEST_F(WelcomeScreenTest, ChoosingEnglishSwitchesChipTaglineAndButtonsAtOnceAndSurvivesARestart)
{
    auto root = makeRoot();
    WelcomeScreen* welcome = welcomeOf(*root);
    ASSERT_NE(welcome, nullptr);
    expectLanguage(welcome, QStringLiteral("fr"), kFrenchTagline, QStringLiteral("Connexion"), QStringLiteral("S'inscrire"));

    QTest::mouseClick(child<LanguageChip>(welcome, "languageChip"), Qt::LeftButton);
    auto* sheet = child<LanguagePickerSheet>(&root->navigator(), "languageSheet");
    ASSERT_NE(sheet, nullptr);
    EXPECT_TRUE(root->navigator().isModalOnTop());
    QTest::mouseClick(child<QAbstractButton>(sheet, "languageOption_en"), Qt::LeftButton);

    // At once: no turn of the event loop in between.
    expectLanguage(welcome, QStringLiteral("en"), kEnglishTagline, QStringLiteral("Sign in"), QStringLiteral("Sign up"));
    EXPECT_FALSE(root->navigator().isModalOnTop()) << "the sheet closes";
    // Read back from the store itself, since the labels alone would not show that the choice was
    // saved.
    EXPECT_EQ(QCoro::waitFor(LocalStorage(StorageKeys::appLanguage).getData()), QVariant(QStringLiteral("en")));

    // The old root goes before the store is reopened, and the new one starts from what was
    // written. English can then come only from the store, not from a holder still in memory.
    root.reset();
    reopenStore();
    root = makeRoot();
    expectLanguage(welcomeOf(*root), QStringLiteral("en"), kEnglishTagline, QStringLiteral("Sign in"), QStringLiteral("Sign up"));
}

TEST_F(WelcomeScreenTest, ThePictureChangesAtTheFirstTickAndNeverComesBackRightAfterBeingReplaced)
{
    // Fixed seeds make each run repeatable, and several of them keep the rules from passing by one
    // lucky sequence.
    for (const quint32 seed : {1u, 2u, 3u, 42u, 2024u}) {
        SCOPED_TRACE(seed);
        WelcomeScreen welcome(clock, seed);
        std::vector<int> shown{welcome.currentImageIndex()};
        for (int tick = 0; tick < 300; ++tick) {
            clock.advance(WelcomeScreen::kImagePeriod);
            shown.push_back(welcome.currentImageIndex());
        }
        EXPECT_NE(shown[1], shown[0]) << "the first tick always changes the picture";
        std::set<int> seen;
        // Compares each picture with the one two ticks earlier. After A, B the next may be B again
        // or a third picture, but not A; after B, B it has to change. The first change is checked
        // separately above, as it has no picture two ticks back.
        for (size_t i = 1; i + 1 < shown.size(); ++i) {
            // Never A, B, A; and never the same picture for three ticks (longer than 20 s).
            EXPECT_NE(shown[i + 1], shown[i - 1]) << "at tick " << i + 1;
            seen.insert(shown[i]);
        }
        // Ensures that the rotation reaches all the pictures and does not settle on a few of them.
        EXPECT_EQ(seen.size(), size_t(WelcomeScreen::images.size()));
    }
}

TEST_F(WelcomeScreenTest, TheTimerStopsWithTheScreen)
{
    {
        WelcomeScreen welcome(clock, 5);
        // The picture timer is the one thing the page has waiting on the clock.
        EXPECT_EQ(clock.pendingCount(), 1);
    }
    EXPECT_EQ(clock.pendingCount(), 0);
    clock.advance(WelcomeScreen::kImagePeriod); // nothing left to call
}

TEST_F(WelcomeScreenTest, TheLogoIsDecodedOnceTheScreenHasBeenDrawn)
{
    WelcomeScreen welcome(clock, 7);
    welcome.resize(1280, 720);
    // Whatever the screen had started decoding would be delivered by now.
    workPool().waitForDone();
    QCoreApplication::processEvents();
    EXPECT_FALSE(hasLogo(&welcome)) << "nothing is decoded before the first frame";

    welcome.show();
    EXPECT_TRUE(waitUntil([&] { return hasLogo(&welcome); }));
}

TEST_F(WelcomeScreenTest, ScreenshotsInBothLanguagesAndBothThemes)
{
    const QDir folder(qEnvironmentVariable("MERCHANT_TEST_BINARY_DIR", QDir::currentPath()) + QStringLiteral("/screenshots"));
    ASSERT_TRUE(folder.mkpath(QStringLiteral(".")));
    for (const char* language : {"fr", "en"}) {
        for (const auto& [theme, mode] : {std::pair{"day", 1.0}, std::pair{"night", 0.0}}) {
            // Language and theme are stored before the root is built, because it takes them up as
            // it starts.
            QCoro::waitFor(LocalStorage(StorageKeys::appLanguage).setData(QString::fromLatin1(language)));
            QCoro::waitFor(LocalStorage(StorageKeys::themeMode).setData(mode));
            auto root = makeRoot();
            // Picture and logo arrive after the first drawing; grabbing earlier would save a page
            // without them.
            ASSERT_TRUE(waitUntil([&] { return welcomeOf(*root)->hasPicture() && hasLogo(welcomeOf(*root)); }));
            const QString name = QStringLiteral("welcome_%1_%2.png").arg(QLatin1String(language), QLatin1String(theme));
            EXPECT_TRUE(root->grab().save(folder.filePath(name))) << name.toStdString();
        }
    }
    // The language sheet at rest over the screen.
    auto root = makeRoot();
    ASSERT_TRUE(waitUntil([&] { return welcomeOf(*root)->hasPicture(); }));
    QTest::mouseClick(child<LanguageChip>(welcomeOf(*root), "languageChip"), Qt::LeftButton);
    auto* overlay = root->navigator().findChild<ModalOverlay*>();
    ASSERT_NE(overlay, nullptr);
    // The sheet moves into place, so the test waits until its geometry equals the resting one
    // before taking the picture.
    ASSERT_TRUE(waitUntil([&] { return overlay->content()->geometry() == overlay->restingContentGeometry(); }));
    EXPECT_TRUE(root->grab().save(folder.filePath(QStringLiteral("welcome_language_sheet.png"))));
}
