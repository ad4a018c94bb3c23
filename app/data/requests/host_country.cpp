/*
 * Keeps one process-wide string, created empty on first use, which both setters overwrite.
 */
#include "app/data/requests/host_country.h"

#include "app/data/local_storage.h"
#include "app/data/storage_keys.h"

namespace {

QString& inUse()
{
    static QString code;
    return code;
}

} // namespace

namespace HostCountry {

const QString& code()
{
    return inUse();
}

void use(const QString& code)
{
    inUse() = code;
}

QCoro::Task<> adopt(QString code)
{
    // Set before the suspension, so readers see it while storing continues.
    inUse() = code;
    co_await LocalStorage(StorageKeys::countryCode).setData(code);
}

} // namespace HostCountry
