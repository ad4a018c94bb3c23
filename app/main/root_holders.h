#pragma once

#include <functional>
#include <memory>

class ConnectivityCubit;
class RootRegistry;

// Registers the application-wide state holders at the root, in their fixed order:
//   1 PosCartManager, 2 DoublePrintProvider, 3 CashRegisterSessionProvider,
//   4 AutomaticCashRegisterProvider, 5 AppColorCubit, 6 ThemeModeCubit, 7 LanguageCubit,
//   8 ConnectivityCubit, 9 MerchantBloc, 10 PosOfflineCashSaleCubit.
// Each holder is made the first time a view asks for it; making it starts its own loading.
// makeConnectivity, when given, makes the connectivity holder instead of the one on the OS's
// network services (tests drive their own network).
void registerRootHolders(RootRegistry& registry,
                         std::function<std::unique_ptr<ConnectivityCubit>()> makeConnectivity = {});
