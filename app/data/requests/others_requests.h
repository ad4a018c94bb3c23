#pragma once

// The look-ups that are not merchant data: the country of this device's public address, the
// countries list and the backend's public settings. None sends a token or applies a 401 rule;
// each gives nothing (or changes nothing) on failure and never throws.

#include "app/data/models/auth/country_model.h"
#include "app/data/models/numeric_payment/operator_model.h"
#include "app/data/server_settings.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>
#include <vector>

class OthersRequests {
public:
    // The country code of the public IP address, from the geolocation services in order; nothing
    // when none answers usefully or the code is not two letters. Returned as the service gives it.
    static QCoro::Task<std::optional<QString>> getCurrentCountryCode();
    // The countries of the countries service; nothing on failure.
    static QCoro::Task<std::optional<std::vector<CountryModel>>> getCountryCodes();
    // The payment hub's active mobile-money operators of the current country (letter case
    // ignored), in the hub's order; nothing on failure.
    static QCoro::Task<std::optional<std::vector<OperatorModel>>> getActiveProviders();
    // The settings values the backend's list names (Windows version and link, ticket texts, order
    // flag, demo switches); on failure, what the entries before it gave.
    static QCoro::Task<ServerSettingsRead> getAllSettings();
};
