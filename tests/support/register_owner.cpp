/*
 * Finds the register session's provider through the root registry that holds a screen.
 */
#include "support/register_owner.h"

#include "app/main/root_registry.h"
#include "app/presentation/state/cash_register_session_provider.h"

#include <QWidget>

CashRegisterSessionProvider& registerOf(const QWidget& screen)
{
    return RootRegistry::of(&screen)->get<CashRegisterSessionProvider>();
}

bool registerLoading(const QWidget& screen)
{
    RootRegistry* registry = RootRegistry::of(&screen);
    // isMade() is asked before get(), because get() would create the provider and so alter the
    // state being observed.
    return registry && registry->isMade(RootHolder::cashRegisterSessionProvider)
           && registry->get<CashRegisterSessionProvider>().isLoading();
}
