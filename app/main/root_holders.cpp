/*
 * Describes how the application-wide state holders are made and connects the cash register holder
 * to its surroundings. registerRootHolders() only stores factories, which run when the registry is
 * first asked for a type. The cash register holder gets a table of callables that send through
 * ApiRequests and keep a session in LocalCacheStore; it then follows settled writes and the
 * connectivity holder. Theme, language and, by default, connectivity start their loading without
 * being waited for.
 */
#include "app/main/root_holders.h"

#include "app/data/local_cache_store.h"
#include "app/data/requests/api_requests.h"
#include "app/data/writes/unsettled_write_checker.h"
#include "app/main/root_registry.h"
#include "app/presentation/state/pos_cart_manager.h"
#include "app/presentation/state/pos_offline_cash_sale_cubit.h"
#include "app/presentation/state/app_color_cubit.h"
#include "app/presentation/state/connectivity_cubit.h"
#include "app/presentation/state/language_cubit.h"
#include "app/presentation/state/merchant_bloc.h"
#include "app/presentation/state/theme_mode_cubit.h"
#include "app/presentation/state/automatic_cash_register_provider.h"
#include "app/presentation/state/cash_register_session_provider.h"
#include "app/presentation/state/double_print_provider.h"
#include "app/utils/app_log.h"
#include "app/utils/unawaited.h"

#include <QPointer>

namespace {

// The last register session known open of a shop account, in the local cache store.
QString keptSessionName(const QString& account)
{
    // One entry per account: account "42" is kept under "cash_register_session_42".
    return QStringLiteral("cash_register_session_") + account;
}

// Gives nullopt when nothing usable is kept: no entry, an entry that is not text, text that does
// not parse, or JSON that is not an object. The caller cannot tell these apart; only a thrown
// parse or conversion error is logged.
QCoro::Task<std::optional<CashRegisterSessionModel>> keptRegisterSession(QString account)
{
    const QString name = keptSessionName(account);
    const QVariant kept = co_await LocalCacheStore::instance().read(name);
    if (kept.typeId() != QMetaType::QString)
        co_return std::nullopt;
    try {
        const rec::Json map = rec::parse(kept.toString());
        if (map.is_object())
            co_return CashRegisterSessionModel::fromMap(map);
    } catch (const std::exception& error) {
        qCWarning(appLog) << "The register session kept on this computer cannot be read:" << error.what();
    }
    co_return std::nullopt;
}

// A session overwrites the account's entry and nullopt removes it, so that keptRegisterSession()
// finds none afterwards. Both functions build the name with keptSessionName() and must go on doing
// so to meet at the same entry.
QCoro::Task<> keepRegisterSession(QString account, std::optional<CashRegisterSessionModel> session)
{
    // Named values only as coroutine arguments (g++ 12 destroys a temporary argument twice).
    const QString name = keptSessionName(account);
    if (session) {
        const QVariant content = rec::dump(session->toMap());
        co_await LocalCacheStore::instance().write(name, content);
    } else {
        co_await LocalCacheStore::instance().remove(name);
    }
}

// Gathers the network calls and the local store behind callables; nothing is sent or read while
// the table is being filled.
CashRegisterSessionProvider::Backend cashRegisterBackend()
{
    CashRegisterSessionProvider::Backend backend;
    backend.getCurrentSession = [] { return ApiRequests::lookUpCurrentCashRegisterSession(); };
    backend.openSession = [](CashRegisterSessionProvider::OpenRequest request) {
        // Copies the range into the vector that sendSessionOpening() then takes over by move.
        std::vector<rec::Json> denominations(request.denominations.begin(), request.denominations.end());
        return ApiRequests::sendSessionOpening(request.createdBy, std::move(denominations), request.deviceId, request.notes,
                                               request.openingAmount);
    };
    backend.closeSession = [](double closingAmount, std::optional<QString> notes) {
        // Closing and movement amounts are doubles and pass through amountOnTheWire() before they
        // are sent; the opening amount goes out as the request carries it.
        return ApiRequests::sendSessionClosing(CashRegisterSessionProvider::amountOnTheWire(closingAmount), std::move(notes));
    };
    backend.addMovement = [](double amount, std::optional<QString> description, QString type) {
        return ApiRequests::sendCashMovement(CashRegisterSessionProvider::amountOnTheWire(amount), std::move(description),
                                             std::move(type));
    };
    backend.keptSession = &keptRegisterSession;
    backend.keepSession = &keepRegisterSession;
    return backend;
}

// An opening or a closing settled outside the screen that sent it (a look-up in the background,
// after a restart, at the merchant's answer): the register state every screen follows becomes
// what the backend now holds, and a read of the session sent before the settle answers nothing.
void followRegisterWrites(CashRegisterSessionProvider& holder)
{
    // This is asked once, while the holder is being made. With null there is nothing to connect
    // to, so the write store has to be open before a view first asks for the cash register holder.
    UnsettledWrites* writes = UnsettledWrites::opened();
    if (!writes)
        return;
    // The holder is also the connection's context object: Qt drops the connection when it is
    // destroyed, so the captured pointer is not used after that.
    CashRegisterSessionProvider* followed = &holder;
    QObject::connect(writes, &UnsettledWrites::settled, followed,
                     [followed](const UnsettledWrite& write, WriteOutcome outcome, const rec::Json& record) {
                         // One settled by its own reply was taken by the call that sent it.
                         if (!write.inFlight)
                             followed->takeSettled(write.kind, outcome == WriteOutcome::done, record);
                     });
}

} // namespace

// The registrations must follow the order of the RootHolder values, because RootRegistry::add()
// throws on a slot that does not come after the last one.
void registerRootHolders(RootRegistry& registry, std::function<std::unique_ptr<ConnectivityCubit>()> makeConnectivity)
{
    registry.registerLazy<PosCartManager>(RootHolder::posCartManager, [] { return std::make_unique<PosCartManager>(); });
    registry.registerLazy<DoublePrintProvider>(RootHolder::doublePrintProvider, [] {
        return std::make_unique<DoublePrintProvider>(
            DoublePrintSetting{&ApiRequests::getAllowedDoublePrintValue, &ApiRequests::updateAllowedDoublePrint});
    });
    // The factory may capture the registry by reference because the registry itself stores the
    // factory and runs it.
    registry.registerLazy<CashRegisterSessionProvider>(RootHolder::cashRegisterSessionProvider, [&registry] {
        std::unique_ptr<CashRegisterSessionProvider> holder = CashRegisterSessionProvider::createApplicationHolder(cashRegisterBackend());
        followRegisterWrites(*holder);
        // An unchecked session is asked again as soon as the network comes back.
        ConnectivityCubit& connectivity = registry.get<ConnectivityCubit>();
        // The get() above makes the connectivity holder if no view has asked for it yet. It
        // therefore always stands earlier in the making order than the cash register holder and is
        // destroyed after it. Its own factory must not ask for the cash register holder, or the
        // two would call each other without end.
        QPointer<ConnectivityCubit> watched(&connectivity);
        // The QPointer becomes null once the connectivity holder is destroyed, and the answer is
        // then false instead of a read through a dangling pointer.
        holder->followConnectivity(connectivity, [watched] { return watched && watched->state(); });
        return holder;
    });
    registry.registerLazy<AutomaticCashRegisterProvider>(RootHolder::automaticCashRegisterProvider, [] {
        return std::make_unique<AutomaticCashRegisterProvider>(&ApiRequests::updateAutomaticCashRegister);
    });

    // This holder lives outside the registry because restoreSession() applies the branding colour
    // before start-up has made a registry.
    registry.registerInstance(RootHolder::appColorCubit, appColorCubit());
    registry.registerLazy<ThemeModeCubit>(RootHolder::themeModeCubit, [] {
        auto cubit = std::make_unique<ThemeModeCubit>();
        // init() is started but not waited for, so the holder can be handed out before its loading
        // has ended; RootView rebuilds on its stateChanged signal.
        unawaited(cubit->init());
        return cubit;
    });
    registry.registerLazy<LanguageCubit>(RootHolder::languageCubit, [] {
        auto cubit = std::make_unique<LanguageCubit>();
        unawaited(cubit->init());
        return cubit;
    });
    // makeConnectivity is copied into the factory, which can run long after registerRootHolders()
    // has returned.
    registry.registerLazy<ConnectivityCubit>(RootHolder::connectivityCubit, [makeConnectivity] {
        // A given maker replaces everything below, init() included, so a holder made this way has
        // to be started by its maker.
        if (makeConnectivity)
            return makeConnectivity();
        auto cubit = std::make_unique<ConnectivityCubit>();
        unawaited(cubit->init());
        return cubit;
    });

    registry.registerLazy<MerchantBloc>(RootHolder::merchantBloc, [] { return std::make_unique<MerchantBloc>(); });
    registry.registerLazy<PosOfflineCashSaleCubit>(RootHolder::posOfflineCashSaleCubit,
                                                   [] { return PosOfflineCashSaleCubit::createApplicationHolder(); });
}
