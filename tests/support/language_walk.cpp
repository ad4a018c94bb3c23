/*
 * Checks the texts of a screen in the language of the test's parameter. A test first builds its
 * root view in that language, then calls the check at each step of its walk. The pseudo-language
 * runs as English with catalogue texts marked, so the check there looks for unmarked texts instead
 * of foreign ones.
 */
#include "support/language_walk.h"

#include "app/config/app_localizations.h"
#include "app/config/app_texts.h"
#include "app/main/root_registry.h"
#include "app/presentation/state/language_cubit.h"
#include "support/app_root.h"
#include "support/painted_texts.h"
#include "support/screenshots.h"
#include "support/wait_until.h"

#include <QCoreApplication>

void LanguageWalk::TearDown()
{
    // These two settings are static and outlive the fixture, so they are put back for the tests
    // that follow.
    TextCatalogue::setPseudoLanguage(false);
    AppLocalizations::setActiveLanguage(QStringLiteral("fr"));
    SellScreenFixture::TearDown();
}

bool LanguageWalk::pseudo() const
{
    return QString::fromLatin1(GetParam()) == QLatin1String("pseudo");
}

QString LanguageWalk::language() const
{
    return pseudo() ? QStringLiteral("en") : QString::fromLatin1(GetParam());
}

void LanguageWalk::makeRoot()
{
    // Set before the root exists, so that its widgets are built with the marking already on or
    // off.
    TextCatalogue::setPseudoLanguage(pseudo());
    root = makeAppRoot(network);
    RootRegistry::of(root.get())->get<LanguageCubit>().changeLanguage(language());
    // ASSERT_TRUE returns from this function only; the calling test goes on unless it checks for a
    // fatal failure itself.
    ASSERT_TRUE(waitUntil([&] { return AppLocalizations::of().languageCode() == language(); }));
}

void LanguageWalk::expectOnlyTheLanguage(const char* step, QWidget* top, std::span<const TextPair> pairs, const QStringList& data)
{
    // Pending events are handled first, so that queued updates have reached the widgets before
    // their texts are read.
    QCoreApplication::processEvents();
    QWidget* screen = top ? top : &root->navigator();
    const QStringList shown = shownTexts(screen);
    const QStringList painted = paintedTexts(screen);
    QStringList wrong = danglingParts(shown, true) + danglingParts(painted, false);
    if (pseudo()) {
        // The test's own data never passes through the catalogue, so its words may stand unmarked.
        const QSet<QString> words = dataWords(*backend, data);
        wrong += unmarkedTexts(shown, words) + unmarkedPaintedTexts(painted, words);
    } else {
        wrong += foreignTexts(shown + painted, language(), pairs);
    }
    EXPECT_TRUE(wrong.isEmpty()) << step << " in " << GetParam() << ":\n  " << wrong.join(QStringLiteral("\n  ")).toStdString();
    if (!pseudo())
        saveScreenshots(*root, QStringLiteral("language_%1_%2").arg(language(), QString::fromLatin1(step)));
}
