#include "app/main/root_holders.h"

#include "app/main/root_registry.h"
#include "app/presentation/state/app_color_cubit.h"
#include "app/presentation/state/connectitivity_cubit.h"
#include "app/presentation/state/language_cubit.h"
#include "app/presentation/state/merchant_bloc.h"
#include "app/presentation/state/theme_mode_cubit.h"
#include "app/utils/unawaited.h"

void registerRootHolders(RootRegistry& registry)
{
    // 1 to 4 (the cart manager, double printing and the two cash-register providers) join here
    // in their place once they exist.

    registry.registerInstance(RootHolder::appColorCubit, appColorCubit());
    registry.registerLazy<ThemeModeCubit>(RootHolder::themeModeCubit, [] {
        auto cubit = std::make_unique<ThemeModeCubit>();
        unawaited(cubit->init());
        return cubit;
    });
    registry.registerLazy<LanguageCubit>(RootHolder::languageCubit, [] {
        auto cubit = std::make_unique<LanguageCubit>();
        unawaited(cubit->init());
        return cubit;
    });
    registry.registerLazy<ConnectitivityCubit>(RootHolder::connectitivityCubit, [] {
        auto cubit = std::make_unique<ConnectitivityCubit>();
        unawaited(cubit->init());
        return cubit;
    });

    registry.registerLazy<MerchantBloc>(RootHolder::merchantBloc, [] { return std::make_unique<MerchantBloc>(); });

    // 10 (the offline cash-sale queue) joins here once it exists.
}
