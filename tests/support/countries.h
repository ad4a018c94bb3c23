#pragma once

#include "app/data/models/auth/country_model.h"
#include "app/presentation/state/country_list.h"

// The application's country list holds Togo alone (+228, eight-digit numbers), chosen.
inline void useTogoAsTheOnlyCountry()
{
    CountryModel togo;
    togo.name = QStringLiteral("Togo");
    togo.dial_code = QStringLiteral("+228");
    togo.code = QStringLiteral("TG");
    togo.dial_min_length = 8;
    togo.dial_max_length = 8;
    CountryList::instance().put({togo}, 0);
}
