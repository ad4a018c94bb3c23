/*
 * Letters are tested against ASCII ranges, so an accented letter is refused: "TG" gives "tg",
 * while "t1" gives none and orFallback then supplies the fallback.
 */
#include "app/data/requests/country_code.h"

namespace CountryCode {

std::optional<QString> validated(const QString& code)
{
    if (code.size() != 2)
        return std::nullopt;
    for (QChar c : code)
        if (!((c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))))
            return std::nullopt;
    return code.toLower();
}

QString orFallback(const QString& code)
{
    return validated(code).value_or(QString::fromLatin1(fallback));
}

} // namespace CountryCode
