#include "app/data/requests/country_resolution.h"

#include "app/data/local_storage.h"
#include "app/data/requests/country_code.h"
#include "app/data/requests/others_requests.h"
#include "app/data/storage_keys.h"
#include "app/utils/globals.h"
#include "app/utils/log_channels.h"

namespace {

bool isUsable(const QString& code)
{
    return CountryCode::validated(code) == code;
}

} // namespace

QCoro::Task<bool> ensureCountryCode()
{
    if (isUsable(currentCountryCode))
        co_return true;
    // An empty code, or a stored one that names no host, is resolved again.
    const std::optional<QString> detected = co_await OthersRequests::getCurrentCountryCode();
    const bool found = detected && !detected->isEmpty();
    const QString code = found ? detected->toLower() : QString::fromLatin1(CountryCode::fallback);
    currentCountryCode = code;
    co_await LocalStorage(StorageKeys::countryCode).setData(code);
    consoleLog(found ? QStringLiteral("_ensureCountryCode: resolved to ") + code
                     : QStringLiteral("_ensureCountryCode: fallback to tg"));
    co_return isUsable(currentCountryCode);
}
