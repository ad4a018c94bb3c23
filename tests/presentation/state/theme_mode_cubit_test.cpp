/*
 * Checks how the theme mode passes between the cubit and local storage: a change is written as a
 * real, and a new cubit takes it up in init(). Until init() or a change the cubit stays in its
 * initial state, and a stored value of another type makes init() fail and leaves it there.
 */
#include "app/presentation/state/theme_mode_cubit.h"
#include "support/task_failure.h"

#include "app/data/local_storage.h"
#include "app/data/storage_keys.h"
#include "support/temp_store.h"

#include <qcoro/qcorotask.h>

namespace {

// Empty for any state other than SwitchThemeMode, so a cubit still in its initial state fails the
// comparison with a mode.
std::optional<ThemeMode> modeOf(const ThemeModeCubit& cubit)
{
    if (const auto* s = std::get_if<SwitchThemeMode>(&cubit.state()))
        return s->themeMode;
    return std::nullopt;
}

QVariant stored()
{
    return QCoro::waitFor(LocalStorage(StorageKeys::themeMode).getData());
}

} // namespace

class ThemeModeCubitTest : public TempStoreTest {};

TEST_F(ThemeModeCubitTest, NothingStoredFollowsTheSystem)
{
    ThemeModeCubit cubit;
    EXPECT_TRUE(std::holds_alternative<InitialThemeEvent>(cubit.state()));
    QCoro::waitFor(cubit.init());
    EXPECT_EQ(modeOf(cubit), ThemeMode::system);
}

TEST_F(ThemeModeCubitTest, EachModeIsStoredAsARealAndComesBackAfterARestart)
{
    const struct {
        ThemeMode mode;
        double value;
    } cases[] = {{ThemeMode::light, 1.0}, {ThemeMode::dark, 0.0}, {ThemeMode::system, 0.5}};
    for (const auto& c : cases) {
        ThemeModeCubit cubit;
        cubit.changeThemeMode(c.mode);
        EXPECT_EQ(modeOf(cubit), c.mode);

        // Reopening the store and using a second cubit leaves the stored value as the only way for
        // the mode to come back.
        reopenStore();
        EXPECT_EQ(stored().metaType().id(), QMetaType::Double) << c.value; // 1.0 and 0.0 stay reals
        EXPECT_EQ(stored().toDouble(), c.value);
        ThemeModeCubit restarted;
        QCoro::waitFor(restarted.init());
        EXPECT_EQ(modeOf(restarted), c.mode) << c.value;
    }
}

// The type decides before the value: the integer 1 is refused although the real 1.0 means light,
// while 0.7, a real that no mode is written as, is read as system.
TEST_F(ThemeModeCubitTest, StoredValuesReadByKind)
{
    const struct {
        QVariant value;
        std::optional<ThemeMode> mode; // none: init fails and the state stays initial
    } cases[] = {
        {QVariant(0.7), ThemeMode::system},
        {QVariant(qlonglong(1)), std::nullopt},
        {QVariant(QStringLiteral("dark")), std::nullopt},
    };
    for (const auto& c : cases) {
        // Written straight to storage, since changeThemeMode() takes only a mode and could not
        // produce these values.
        QCoro::waitFor(LocalStorage(StorageKeys::themeMode).setData(c.value));
        ThemeModeCubit cubit;
        if (c.mode) {
            QCoro::waitFor(cubit.init());
            EXPECT_EQ(modeOf(cubit), c.mode) << c.value.toString().toStdString();
        } else {
            EXPECT_EQ(failureOf(cubit.init()), "the stored themeMode is not a real") << c.value.toString().toStdString();
            EXPECT_TRUE(std::holds_alternative<InitialThemeEvent>(cubit.state()));
        }
    }
}
