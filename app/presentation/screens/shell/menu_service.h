#pragma once

#include "app/presentation/custom_painters/shell_icons.h"
#include "app/utils/enums.h"

#include <QString>

#include <vector>

// One tile of the module chooser.
struct MenuService {
    QString label;           // the default label, in the active language
    ShellIcon icon;
    BeneficiaryType type;    // the module the tile opens
    bool categoryRestricted; // shown only to merchants of the module's category (or of none)
};

// The five modules in the order of the chooser, labelled in the active language: Restauration
// (Food), Boutique (Deal), Point de vente (Point of sale), Billeterie (Ticketing), Gaz (Gas).
std::vector<MenuService> menuServices();
