#pragma once

class RootRegistry;

// Registers the application-wide state holders at the root, in their fixed order:
//   1 PosCartManager, 2 DoublePrintProvider, 3 CashRegisterSessionProvider,
//   4 AutomaticCashRegisterProvider, 5 AppColorCubit, 6 ThemeModeCubit, 7 LanguageCubit,
//   8 ConnectitivityCubit, 9 MerchantBloc, 10 PosOfflineCashSaleCubit.
// Each holder is made the first time a view asks for it; making it starts its own loading.
void registerRootHolders(RootRegistry& registry);
