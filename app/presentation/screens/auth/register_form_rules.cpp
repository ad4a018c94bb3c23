#include "app/presentation/screens/auth/register_form_rules.h"

#include "app/config/app_localizations.h"
#include "app/presentation/screens/auth/auth_messages.h"

#include <QMap>
#include <QRegularExpression>

#include <algorithm>

namespace RegisterFormRules {

namespace {

std::optional<QString> atLeast(const QString& text, int length, const QString& french, const QString& english)
{
    const QString value = text.trimmed();
    if (value.isEmpty())
        return AuthMessages::requiredField();
    if (value.size() < length)
        return AppLocalizations::of().choose(french, english);
    return std::nullopt;
}

} // namespace

std::optional<QString> companyName(const QString& text)
{
    return atLeast(text, 3, QStringLiteral("Au moins 3"), QStringLiteral("At least 3"));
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

std::optional<QString> mobilePhone(const QString& text)
{
    return text.trimmed().isEmpty() ? std::optional<QString>(AuthMessages::requiredField()) : std::nullopt;
}

std::optional<QString> address(const QString& text)
{
    return atLeast(text, 5, QStringLiteral("Au moins 5"), QStringLiteral("At least 5"));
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
    if (!byCode.contains(QStringLiteral("TG")))
        byCode.insert(QStringLiteral("TG"), QStringLiteral("Togo"));
    std::vector<std::pair<QString, QString>> options;
    for (auto it = byCode.cbegin(); it != byCode.cend(); ++it)
        options.emplace_back(it.key(), it.value());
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
