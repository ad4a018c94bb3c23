/*
 * Turns readings of the backend's settings list into the values the application keeps, in one
 * instance shared by the whole process. refresh() awaits the list and hands it to store(). The
 * demo credential is filled from the configuration, part by part as the list switches it on or
 * whole through takeConfiguredDemo(), and demoSerialFor() answers only once its three parts are
 * held.
 */
#include "app/data/server_settings.h"

#include "app/config/app_settings.h"
#include "app/data/requests/others_requests.h"

namespace {

// A value the list named but left empty still replaces the one kept; only an unnamed one does not.
void keepNamed(std::optional<QString>& kept, const std::optional<QString>& read)
{
    if (read)
        kept = read;
}

} // namespace

ServerSettings& ServerSettings::instance()
{
    static ServerSettings settings;
    return settings;
}

QCoro::Task<> ServerSettings::refresh()
{
    const ServerSettingsRead read = co_await OthersRequests::getAllSettings();
    store(read);
}

void ServerSettings::store(const ServerSettingsRead& read)
{
    m_windowsVersion = read.windowsVersion;
    m_windowsVersionLink = read.windowsVersionLink;
    keepNamed(m_showDeliveryDriverNumberOnOrder, read.showDeliveryDriverNumberOnOrder);
    keepNamed(m_ticketPurchasePendingMessage, read.ticketPurchasePendingMessage);
    keepNamed(m_ticketPurchaseErrorMessage, read.ticketPurchaseErrorMessage);
    const AppSettings& configured = AppSettings::current();
    // The reading holds flags, not values: each part switched on is copied from the configuration,
    // and a flag that is off leaves the part held before.
    if (read.demoLogin)
        m_demoLogin = configured.demoLogin;
    if (read.demoPassword)
        m_demoPassword = configured.demoPassword;
    if (read.demoSerialNumber)
        m_demoSerialNumber = configured.demoSerialNumber;
}

void ServerSettings::takeConfiguredDemo()
{
    const AppSettings& configured = AppSettings::current();
    // Checked before the first assignment, so that an incomplete configuration cannot overwrite
    // part of the credential held.
    if (!configured.demoLogin || !configured.demoPassword || !configured.demoSerialNumber)
        return;
    m_demoLogin = configured.demoLogin;
    m_demoPassword = configured.demoPassword;
    m_demoSerialNumber = configured.demoSerialNumber;
}

std::optional<QString> ServerSettings::demoSerialFor(const QString& login, const QString& password) const
{
    if (m_demoLogin && m_demoPassword && m_demoSerialNumber && login == *m_demoLogin && password == *m_demoPassword)
        return m_demoSerialNumber;
    return std::nullopt;
}
