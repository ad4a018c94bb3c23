#pragma once

#include <functional>

class AutomaticCashRegisterProvider;
class CashRegisterSessionProvider;
class ConnectivityCubit;
class DoublePrintProvider;
class LanguageCubit;
class MerchantBloc;
class PosCartManager;
class PosOfflineCashSaleCubit;
class ThemeModeCubit;

// One application-wide owner as a screen receives it: made the first time it is asked for (the
// start-up makes each one lazily), nothing when the screen was made without it (a test of the
// screen alone).
template <typename T>
class OwnerRef {
public:
    OwnerRef() = default;
    // `made` gives the owner only once something made it (nothing when not given).
    explicit OwnerRef(std::function<T*()> obtain, std::function<T*()> made = {})
        : m_obtain(std::move(obtain))
        , m_made(std::move(made))
    {
    }

    T* get() const { return m_obtain ? m_obtain() : nullptr; }
    // The owner when it is made already, without making it (a screen that needs it only once
    // another one asked for it).
    T* ifMade() const { return m_made ? m_made() : nullptr; }

private:
    std::function<T*()> m_obtain;
    std::function<T*()> m_made;
};

// The owners of the state that several screens share, handed to a screen when it is made; the
// start-up wires them in one place (appOwnersOf, app/main/root_holders.h) and each screen hands
// them on to the screens and components it makes. A screen reads and writes the shared state
// through them and keeps no copy of it.
struct AppOwners {
    OwnerRef<PosCartManager> posCart;
    OwnerRef<DoublePrintProvider> doublePrint;
    OwnerRef<CashRegisterSessionProvider> cashRegisterSession;
    OwnerRef<AutomaticCashRegisterProvider> automaticCashRegister;
    OwnerRef<ThemeModeCubit> themeMode;
    OwnerRef<LanguageCubit> language;
    OwnerRef<ConnectivityCubit> connectivity;
    OwnerRef<MerchantBloc> merchantBloc;
    OwnerRef<PosOfflineCashSaleCubit> offlineCashSales;
};
