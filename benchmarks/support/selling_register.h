#pragma once

#include "app/main/root_registry.h"

// What lets a selling screen made outside the application's root view sell: the application's
// holders at a root of their own, the register in automatic mode (no session to open). The
// screens made while it lives find it (RootRegistry::of).
class SellingRegister {
public:
    SellingRegister();

private:
    RootRegistry m_registry;
};
