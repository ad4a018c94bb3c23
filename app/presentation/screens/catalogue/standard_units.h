#pragma once

#include <array>

// The usual units a merchant picks from: the name offered to the user and the code the backend
// gives such a unit. Only the name is ever sent.
struct StandardUnit {
    const char* value;
    const char* code;
};

inline constexpr std::array<StandardUnit, 11> kStandardUnits{{
    {"Kilogramme", "KG"},
    {"Gramme", "G"},
    {"Litre", "L"},
    {"Millilitre", "ML"},
    {"Piece", "PCS"},
    {"Unite", "U"},
    {"Carton", "CTN"},
    {"Paquet", "PK"},
    {"Boite", "BOX"},
    {"Bouteille", "BTL"},
    {"Sachet", "SCH"},
}};
