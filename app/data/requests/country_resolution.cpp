/*
 * Ends at once when HostCountry holds a usable code; otherwise awaits detection, adopts the
 * detected code or the fallback, and reports on what HostCountry then holds.
 */
#include "app/data/requests/country_resolution.h"

#include "app/data/requests/country_code.h"
#include "app/data/requests/host_country.h"
#include "app/data/requests/others_requests.h"
#include "app/utils/log_channels.h"

namespace {

bool isUsable(const QString& code)
{
    // Comparing with the input also refuses "TG", which is valid but not in lower case.
    return CountryCode::validated(code) == code;
}

} // namespace

QCoro::Task<bool> ensureCountryCode()
{
    if (isUsable(HostCountry::code()))
        co_return true;
    // An empty code, or a stored one that names no host, is resolved again.
    const std::optional<QString> detected = co_await OthersRequests::getCurrentCountryCode();
    const bool found = detected && !detected->isEmpty();
    const QString code = found ? detected->toLower() : QString::fromLatin1(CountryCode::fallback);
    co_await HostCountry::adopt(code);
    consoleLog(found ? QStringLiteral("_ensureCountryCode: resolved to ") + code
                     : QStringLiteral("_ensureCountryCode: fallback to tg"));
    // Read back from HostCountry, since detection alone does not prove the code usable.
    co_return isUsable(HostCountry::code());
}
