/*
 * Fills a registry of its own with the application's holders, then initialises the cash register's
 * provider from it.
 */
#include "benchmarks/support/selling_register.h"

#include "app/main/root_holders.h"
#include "app/presentation/state/automatic_cash_register_provider.h"

SellingRegister::SellingRegister()
{
    registerRootHolders(m_registry);
    m_registry.get<AutomaticCashRegisterProvider>().initialize(true);
}

AppOwners SellingRegister::owners()
{
    return appOwnersOf(m_registry);
}
