/*
 * Checks which language LanguageCubit shows after init when the store is empty or holds a valid, a
 * non-text or an unsupported value. The tests and the cubit share one storage key, and a restart
 * is played by reopening the store and building a second cubit. A stored value has to be in place
 * before init is awaited.
 */
#include "app/presentation/state/language_cubit.h"
#include "support/task_failure.h"

#include "app/data/local_storage.h"
#include "app/data/storage_keys.h"
#include "support/temp_store.h"

#include <qcoro/qcorotask.h>

namespace {

std::optional<QString> languageOf(const LanguageCubit& cubit)
{
    // Empty while the cubit is in another state, so comparing with a code also checks the state's
    // type.
    if (const auto* s = std::get_if<SwitchLanguage>(&cubit.state()))
        return s->languageCode;
    return std::nullopt;
}

void store(const QVariant& value)
{
    QCoro::waitFor(LocalStorage(StorageKeys::appLanguage).setData(value));
}

} // namespace

class LanguageCubitTest : public TempStoreTest {};

TEST_F(LanguageCubitTest, FirstStartShowsFrenchAndAChosenLanguageSurvivesARestart)
{
    LanguageCubit first;
    EXPECT_TRUE(std::holds_alternative<LanguageInitial>(first.state()));
    QCoro::waitFor(first.init());
    EXPECT_EQ(languageOf(first), QStringLiteral("fr"));

    first.changeLanguage(QStringLiteral("en"));
    EXPECT_EQ(languageOf(first), QStringLiteral("en"));

    reopenStore();
    LanguageCubit restarted;
    QCoro::waitFor(restarted.init());
    EXPECT_EQ(languageOf(restarted), QStringLiteral("en"));
}

TEST_F(LanguageCubitTest, AStoredValueThatIsNotTextFailsInitAndKeepsTheInitialState)
{
    store(true);
    LanguageCubit cubit;
    EXPECT_EQ(failureOf(cubit.init()), "the stored appLanguage is not a text");
    EXPECT_TRUE(std::holds_alternative<LanguageInitial>(cubit.state()));
}

TEST_F(LanguageCubitTest, AnUnsupportedLanguageIsNeitherStoredNorShown)
{
    store(QStringLiteral("de"));
    LanguageCubit cubit;
    QCoro::waitFor(cubit.init());
    EXPECT_EQ(languageOf(cubit), QStringLiteral("fr"));

    cubit.changeLanguage(QStringLiteral("xx"));
    EXPECT_EQ(languageOf(cubit), QStringLiteral("fr"));
    // Still de: neither the fallback to fr nor the refused xx was written over it.
    EXPECT_EQ(QCoro::waitFor(LocalStorage(StorageKeys::appLanguage).getData()).toString(), QStringLiteral("de"));
}
