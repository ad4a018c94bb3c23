#pragma once

#include "app/data/models/auth/country_model.h"

#include <QString>

#include <optional>
#include <utility>
#include <vector>

// The checks and choices of the sign-up form. Each validator takes the text as typed and gives
// the message to show, or none when the value passes; texts are checked trimmed.
namespace RegisterFormRules {

std::optional<QString> companyName(const QString& text);
std::optional<QString> email(const QString& text);
// The lengths a country's mobile numbers may have; 0 where the country list gives none.
struct DialLengths {
    qint64 minimum = 0;
    qint64 maximum = 0;
};

// Required, and within the chosen country's lengths where they are known.
std::optional<QString> mobilePhone(const QString& text, const DialLengths& lengths = {});
// The lengths of the country with this code (the later record when a code is met again).
DialLengths dialLengths(const std::vector<CountryModel>& countries, const QString& code);
std::optional<QString> address(const QString& text);
std::optional<QString> country(const QString& code);

// The country options (code, name): each record's code trimmed and upper-cased (empty codes
// skipped, a code met again keeping the later name), ("TG", "Togo") added when absent, sorted
// by name without regard to letter case.
std::vector<std::pair<QString, QString>> countryOptions(const std::vector<CountryModel>& countries);

// The current country code for the request: upper-cased, "TG" when empty.
QString defaultCountryIsoCode(const QString& currentCountryCode);

} // namespace RegisterFormRules
