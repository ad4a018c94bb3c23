/*
 * Checks how RootRegistry makes, orders, lends and finds the holders behind the views. Holders are
 * registered under slots with a fixed order but made at first use, so the order of making can
 * differ from the order of registering, and destruction follows the former in reverse. Probes that
 * write to a shared list make that order visible.
 */
#include "app/main/root_registry.h"

#include "app/main/root_holders.h"
#include "app/presentation/state/app_color_cubit.h"
#include "app/presentation/state/language_cubit.h"
#include "app/presentation/state/merchant_bloc.h"
#include "app/presentation/state/theme_mode_cubit.h"
#include "support/temp_store.h"

#include <QWidget>

#include <gtest/gtest.h>

namespace {

// A holder that notes when it is made and destroyed.
struct Probe {
    // The list is held by reference and written to again on destruction, so it must outlive the
    // probe.
    Probe(QStringList& log, QString name) : log(log), name(std::move(name)) { log << "made " + this->name; }
    ~Probe() { log << "destroyed " + name; }
    QStringList& log;
    QString name;
};
// The registry looks holders up by type, so two distinct types are needed to have two entries.
struct FirstProbe : Probe {
    using Probe::Probe;
};
struct SecondProbe : Probe {
    using Probe::Probe;
};

} // namespace

class RootRegistryTest : public TempStoreTest {};

TEST_F(RootRegistryTest, HoldersAreMadeAtTheirFirstUseAndDestroyedInReverseOrder)
{
    // Declared outside the block, so that it is still there when the registry's end destroys the
    // probes.
    QStringList log;
    {
        RootRegistry registry;
        registry.registerLazy<FirstProbe>(RootHolder::posCartManager, [&] { return std::make_unique<FirstProbe>(log, "first"); });
        registry.registerLazy<SecondProbe>(RootHolder::doublePrintProvider, [&] { return std::make_unique<SecondProbe>(log, "second"); });
        EXPECT_TRUE(log.isEmpty()) << "nothing is made before a view asks";
        // The second is asked for first, so that the order of making is the opposite of the order
        // of registering.
        SecondProbe& second = registry.get<SecondProbe>();
        EXPECT_EQ(&registry.get<SecondProbe>(), &second) << "one instance";
        registry.get<FirstProbe>();
        EXPECT_TRUE(registry.isMade(RootHolder::posCartManager));
    }
    EXPECT_EQ(log, QStringList({"made second", "made first", "destroyed first", "destroyed second"}));
}

TEST_F(RootRegistryTest, SlotsOutOfTheirFixedOrderAndUnknownHoldersAreRefused)
{
    QStringList log;
    RootRegistry registry;
    registry.registerLazy<SecondProbe>(RootHolder::languageCubit, [&] { return std::make_unique<SecondProbe>(log, "x"); });
    // themeModeCubit comes before languageCubit, which is already taken, so it is too late to
    // register it.
    EXPECT_THROW(registry.registerLazy<FirstProbe>(RootHolder::themeModeCubit, [&] { return std::make_unique<FirstProbe>(log, "y"); }),
                 std::logic_error);
    // This time the type is the repeated one: SecondProbe is already registered under
    // languageCubit.
    EXPECT_THROW(registry.registerLazy<SecondProbe>(RootHolder::merchantBloc, [&] { return std::make_unique<SecondProbe>(log, "z"); }),
                 std::logic_error);
    // The refused registration must leave nothing behind, so FirstProbe is still unknown.
    EXPECT_THROW(registry.get<FirstProbe>(), std::logic_error);
}

TEST_F(RootRegistryTest, TheRootRegistersItsHoldersInOrderAndLendsTheProcessWideColourHolder)
{
    {
        RootRegistry registry;
        registerRootHolders(registry);
        const std::vector<RootHolder> order = registry.registeredSlots();
        // Slots compare by their enum values, so the order in the enum is the order of
        // registration.
        EXPECT_TRUE(std::is_sorted(order.begin(), order.end()));
        for (RootHolder slot : {RootHolder::appColorCubit, RootHolder::themeModeCubit, RootHolder::languageCubit,
                                RootHolder::connectivityCubit, RootHolder::merchantBloc})
            EXPECT_TRUE(registry.isRegistered(slot)) << int(slot);
        // The same address proves that the registry lends this holder and has not made its own.
        EXPECT_EQ(&registry.get<AppColorCubit>(), &appColorCubit());
        EXPECT_TRUE(std::holds_alternative<SwitchLanguage>(registry.get<LanguageCubit>().state())) << "made with its init started";
        EXPECT_TRUE(stateAs<UserInitialState>(registry.get<MerchantBloc>().state()));
    }
    // The colour holder outlives the registry.
    appColorCubit().applyBrandingColor(QStringLiteral("#DC5D2A"));
}

TEST_F(RootRegistryTest, AViewFindsTheRegistryOfTheRootAboveIt)
{
    QWidget root;
    // Being a child of the root is what makes the registry findable from below, and the root
    // deletes it.
    auto* registry = new RootRegistry(&root);
    auto* page = new QWidget(&root);
    auto* field = new QWidget(page);
    // The field is two levels down, so the search has to go past its page up to the root.
    EXPECT_EQ(RootRegistry::of(field), registry);
    // Made after the first registry, which is still alive, so it is the latest one for a widget
    // without a parent.
    RootRegistry other;
    QWidget stray;
    EXPECT_EQ(RootRegistry::of(&stray), &other) << "outside any root view: the latest registry alive";
}
