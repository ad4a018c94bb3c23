/*
 * Holds the sign-up form's rules as free functions that depend on their arguments and keep no form
 * state. A validator refuses an empty text first and then measures or matches it; no returned
 * value means that it passes. dialLengths() turns the country list and a code into the limits that
 * mobilePhone() applies, and countryOptions() makes the list from which such a code is chosen.
 */
#include "app/presentation/screens/auth/register_form_rules.h"

#include "app/config/app_localizations.h"
#include "app/config/app_texts.h"
#include "app/presentation/screens/auth/auth_messages.h"

#include <QMap>
#include <QRegularExpression>

#include <algorithm>
#include <functional>
#include <limits>

namespace RegisterFormRules {

namespace {

std::optional<QString> atLeast(const QString& text, int length, const std::function<QString()>& tooShort)
{
    // Spaces around the text do not count: with a length of 3, " ab " trims to two characters and
    // is too short.
    const QString value = text.trimmed();
    if (value.isEmpty())
        return AuthMessages::requiredField();
    if (value.size() < length)
        return tooShort();
    return std::nullopt;
}

} // namespace

std::optional<QString> companyName(const QString& text)
{
    return atLeast(text, 3, [] { return Texts::atLeast3(); });
}

std::optional<QString> email(const QString& text)
{
    static const QRegularExpression pattern(QStringLiteral(R"(^[\w\-\.]+@([\w-]+\.)+[\w-]{2,10}$)"),
                                            QRegularExpression::CaseInsensitiveOption);
    const QString value = text.trimmed();
    if (value.isEmpty())
        return AuthMessages::requiredField();
    if (!pattern.match(value).hasMatch())
        return AuthMessages::invalidData();
    return std::nullopt;
}

std::optional<QString> mobilePhone(const QString& text, const DialLengths& lengths)
{
    const QString value = text.trimmed();
    if (value.isEmpty())
        return AuthMessages::requiredField();
    // A limit of 0 or less is unknown and is opened up, so {8, 0} takes eight characters or more.
    const qsizetype shortest = lengths.minimum > 0 ? lengths.minimum : 0;
    const qsizetype longest = lengths.maximum > 0 ? lengths.maximum : std::numeric_limits<qsizetype>::max();
    if (value.size() >= shortest && value.size() <= longest)
        return std::nullopt;
    // From here on the length is wrong, so at least one limit is known. The message follows which
    // ones: {8, 8} names one length, {8, 10} a range, {8, 0} the minimum, {0, 10} the maximum.
    if (lengths.minimum > 0 && lengths.minimum == lengths.maximum)
        return Texts::digitsExpected().arg(lengths.minimum);
    if (lengths.minimum > 0 && lengths.maximum > 0)
        return Texts::betweenAndDigits()
            .arg(lengths.minimum)
            .arg(lengths.maximum);
    if (lengths.minimum > 0)
        return Texts::atLeastDigits().arg(lengths.minimum);
    return Texts::atMostDigits().arg(lengths.maximum);
}

DialLengths dialLengths(const std::vector<CountryModel>& countries, const QString& code)
{
    // When no record matches, both limits stay 0 and mobilePhone() accepts any length.
    DialLengths lengths;
    for (const CountryModel& country : countries) {
        if (country.code.trimmed().toUpper() == code.trimmed().toUpper())
            lengths = {country.dial_min_length, country.dial_max_length};
    }
    return lengths;
}

std::optional<QString> address(const QString& text)
{
    return atLeast(text, 5, [] { return Texts::atLeast5(); });
}

std::optional<QString> country(const QString& code)
{
    return code.isEmpty() ? std::optional<QString>(AuthMessages::requiredField()) : std::nullopt;
}

std::vector<std::pair<QString, QString>> countryOptions(const std::vector<CountryModel>& countries)
{
    QMap<QString, QString> byCode;
    for (const CountryModel& record : countries) {
        const QString code = record.code.trimmed().toUpper();
        if (!code.isEmpty())
            byCode.insert(code, record.name);
    }
    // Added after the loop, so a name given by the list wins. An empty list still yields this one
    // option.
    if (!byCode.contains(QStringLiteral("TG")))
        byCode.insert(QStringLiteral("TG"), QStringLiteral("Togo"));
    std::vector<std::pair<QString, QString>> options;
    for (auto it = byCode.cbegin(); it != byCode.cend(); ++it)
        options.emplace_back(it.key(), it.value());
    // The map hands the options over in code order; the stable sort keeps that order between
    // countries of the same name.
    std::stable_sort(options.begin(), options.end(),
                     [](const auto& a, const auto& b) { return a.second.toLower() < b.second.toLower(); });
    return options;
}

QString defaultCountryIsoCode(const QString& currentCountryCode)
{
    const QString code = currentCountryCode.trimmed().toUpper();
    return code.isEmpty() ? QStringLiteral("TG") : code;
}

} // namespace RegisterFormRules
