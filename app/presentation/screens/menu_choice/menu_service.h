#pragma once

#include "app/presentation/custom_painters/shell_icons.h"
#include "app/utils/enums.h"

#include <QString>

#include <vector>

// One tile of the module chooser.
struct MenuService {
    QString label;           // the default label, the same in both languages
    ShellIcon icon;
    BeneficiaryType type;    // the module the tile opens
    bool categoryRestricted; // shown only to merchants of the module's category (or of none)
};

// The five modules in the order of the chooser: Food, Deal, Point de vente, Billeterie, Gaz.
const std::vector<MenuService>& menuServices();
