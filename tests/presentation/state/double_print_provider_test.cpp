/*
 * Checks how DoublePrintProvider loads and updates the double-print setting against a scripted
 * backend. FakeBackend hands the provider two coroutines that share its fields, so a test changes
 * the next answer by setting a field between two calls. Notices turns the provider's signals into
 * text lines, and comparing the whole list fixes both the order and the number of announcements.
 * The backend must outlive the provider, since its coroutines reach it through a captured pointer.
 */
#include "app/presentation/state/double_print_provider.h"
#include "support/log_capture.h"

#include <gtest/gtest.h>

#include <qcoro/qcorotask.h>

#include <stdexcept>

namespace {

// A backend that answers as the test says and records the values sent to it.
struct FakeBackend {
    std::optional<bool> stored;
    bool accepts = true;
    bool fails = false;
    QList<bool> sent;

    DoublePrintSetting setting()
    {
        // Both lambdas are coroutines, so a throw in them ends the task and reaches whoever awaits
        // it.
        return {[this]() -> QCoro::Task<std::optional<bool>> {
                    if (fails)
                        throw std::runtime_error("connexion perdue");
                    co_return stored;
                },
                [this](bool value) -> QCoro::Task<bool> {
                    // Recorded before the failure is raised, so a value whose sending fails is in
                    // the list too.
                    sent << value;
                    if (fails)
                        throw std::runtime_error("connexion perdue");
                    co_return accepts;
                }};
    }
};

// The provider's state each time it tells its listeners.
struct Notices {
    explicit Notices(const DoublePrintProvider& provider)
    {
        // The connection captures this and has no context object, so a Notices must stay in place
        // while the provider can still signal.
        QObject::connect(&provider, &DoublePrintProvider::changed, [this, &provider] {
            seen << QStringLiteral("loading=%1 double=%2").arg(provider.isLoading()).arg(provider.doubleImpression());
        });
    }
    QStringList seen;
};

} // namespace

TEST(DoublePrintProviderTest, LoadingTakesTheBackendsSettingAndKeepsItOnFailure)
{
    FakeBackend backend;
    DoublePrintProvider provider(backend.setting());
    EXPECT_FALSE(provider.doubleImpression());
    EXPECT_FALSE(provider.isLoading());
    Notices notices(provider);

    backend.stored = true;
    QCoro::waitFor(provider.loadDoubleImpression());
    EXPECT_TRUE(provider.doubleImpression());
    // An absent value is not a false: the true taken by the load before stays.
    backend.stored = std::nullopt;
    QCoro::waitFor(provider.loadDoubleImpression());
    EXPECT_TRUE(provider.doubleImpression());

    LogCapture log;
    backend.fails = true;
    QCoro::waitFor(provider.loadDoubleImpression());
    EXPECT_TRUE(provider.doubleImpression());
    EXPECT_FALSE(provider.isLoading());
    EXPECT_TRUE(log.contains(QStringLiteral("connexion perdue")));
    EXPECT_EQ(notices.seen, (QStringList{"loading=1 double=0", "loading=0 double=1", "loading=1 double=1",
                                         "loading=0 double=1", "loading=1 double=1", "loading=0 double=1"}));
}

TEST(DoublePrintProviderTest, AnUpdateChangesTheSettingOnlyWhenTheBackendTookIt)
{
    FakeBackend backend;
    DoublePrintProvider provider(backend.setting());
    Notices notices(provider);
    LogCapture log;

    backend.accepts = false;
    QCoro::waitFor(provider.updateDoubleImpression(true));
    EXPECT_FALSE(provider.doubleImpression());
    EXPECT_TRUE(log.contains(QStringLiteral("Erreur lors de la mise à jour")));

    backend.accepts = true;
    QCoro::waitFor(provider.updateDoubleImpression(true));
    EXPECT_TRUE(provider.doubleImpression());

    backend.fails = true;
    QCoro::waitFor(provider.updateDoubleImpression(false));
    EXPECT_TRUE(provider.doubleImpression());
    EXPECT_FALSE(provider.isLoading());
    EXPECT_EQ(backend.sent, (QList<bool>{true, true, false}));
    // An accepted update gives three lines, as the new value is announced while loading is still
    // on; a refused or failed one gives two, hence 2 + 3 + 2 = 7.
    EXPECT_EQ(notices.seen, (QStringList{"loading=1 double=0", "loading=0 double=0", "loading=1 double=0",
                                         "loading=1 double=1", "loading=0 double=1", "loading=1 double=1",
                                         "loading=0 double=1"}));
}
