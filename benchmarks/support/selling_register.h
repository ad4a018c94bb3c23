#pragma once

#include "app/main/root_registry.h"
#include "app/presentation/state/app_owners.h"

// What lets a selling screen made outside the application's root view sell: the application's
// holders at a root of their own, the register in automatic mode (no session to open). The
// screens made while it lives are made with its owners().
class SellingRegister {
public:
    SellingRegister();

    // The holders as a screen made with them receives them.
    AppOwners owners();

private:
    RootRegistry m_registry;
};
