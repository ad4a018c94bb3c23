#include "app/main/root_holders.h"

#include "app/data/requests/api_requests.h"
#include "app/data/writes/unsettled_write_checker.h"
#include "app/main/root_registry.h"
#include "app/presentation/state/pos_cart_manager.h"
#include "app/presentation/state/pos_offline_cash_sale_cubit.h"
#include "app/presentation/state/app_color_cubit.h"
#include "app/presentation/state/connectitivity_cubit.h"
#include "app/presentation/state/language_cubit.h"
#include "app/presentation/state/merchant_bloc.h"
#include "app/presentation/state/theme_mode_cubit.h"
#include "app/presentation/state/automatic_cash_register_provider.h"
#include "app/presentation/state/cash_register_session_provider.h"
#include "app/presentation/state/double_print_provider.h"
#include "app/utils/unawaited.h"

namespace {

CashRegisterSessionProvider::Backend cashRegisterBackend()
{
    CashRegisterSessionProvider::Backend backend;
    backend.getCurrentSession = [] { return ApiRequests::lookUpCurrentCashRegisterSession(); };
    backend.openSession = [](CashRegisterSessionProvider::OpenRequest request) {
        std::vector<rec::Json> denominations(request.denominations.begin(), request.denominations.end());
        return ApiRequests::sendOpenCashRegisterSession(request.createdBy, std::move(denominations), request.deviceId,
                                                        request.notes, request.openingAmount);
    };
    backend.closeSession = [](double closingAmount, std::optional<QString> notes) {
        return ApiRequests::sendCloseCashRegisterSession(rec::Number(closingAmount), std::move(notes));
    };
    return backend;
}

// An opening or a closing left unknown and found done by a look-up since (in the background, after
// a restart, at the merchant's check): the register state every screen follows becomes the
// session the backend now holds.
void followRegisterWrites(CashRegisterSessionProvider& holder)
{
    if (!UnsettledWrites::opened())
        return;
    CashRegisterSessionProvider* followed = &holder;
    QObject::connect(&UnsettledWriteChecker::instance(), &UnsettledWriteChecker::settledByLookUp, followed,
                     [followed](const UnsettledWrite& write, WriteOutcome outcome) {
                         const bool opensOrCloses = write.kind == QLatin1String(UnsettledKind::registerOpen)
                                                 || write.kind == QLatin1String(UnsettledKind::registerClose);
                         if (opensOrCloses && outcome == WriteOutcome::done)
                             unawaited(followed->loadSession());
                     });
}

} // namespace

void registerRootHolders(RootRegistry& registry, std::function<std::unique_ptr<ConnectitivityCubit>()> makeConnectivity)
{
    registry.registerLazy<PosCartManager>(RootHolder::posCartManager, [] { return std::make_unique<PosCartManager>(); });
    registry.registerLazy<DoublePrintProvider>(RootHolder::doublePrintProvider, [] {
        return std::make_unique<DoublePrintProvider>(
            DoublePrintSetting{&ApiRequests::getAllowedDoublePrintValue, &ApiRequests::updateAllowedDoublePrint});
    });
    registry.registerLazy<CashRegisterSessionProvider>(RootHolder::cashRegisterSessionProvider, [] {
        std::unique_ptr<CashRegisterSessionProvider> holder = CashRegisterSessionProvider::createApplicationHolder(cashRegisterBackend());
        followRegisterWrites(*holder);
        return holder;
    });
    registry.registerLazy<AutomaticCashRegisterProvider>(RootHolder::automaticCashRegisterProvider, [] {
        return std::make_unique<AutomaticCashRegisterProvider>(&ApiRequests::updateAutomaticCashRegister);
    });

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
    registry.registerLazy<ConnectitivityCubit>(RootHolder::connectitivityCubit, [makeConnectivity] {
        if (makeConnectivity)
            return makeConnectivity();
        auto cubit = std::make_unique<ConnectitivityCubit>();
        unawaited(cubit->init());
        return cubit;
    });

    registry.registerLazy<MerchantBloc>(RootHolder::merchantBloc, [] { return std::make_unique<MerchantBloc>(); });
    registry.registerLazy<PosOfflineCashSaleCubit>(RootHolder::posOfflineCashSaleCubit,
                                                   [] { return PosOfflineCashSaleCubit::createApplicationHolder(); });
}
