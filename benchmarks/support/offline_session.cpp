/*
 * Puts the process-wide settings, country and session in the state of a signed-in seller whose
 * backend cannot be reached. The two sign-in functions share one helper and differ only in the
 * permissions they pass.
 */
#include "benchmarks/support/offline_session.h"

#include "app/config/app_settings.h"
#include "app/data/requests/host_country.h"
#include "app/utils/globals.h"
#include "app/data/signed_in_session.h"

#include <QTcpServer>

namespace bench {

void backendOnAClosedPort()
{
    // Port 0 lets the system pick a free port; closing the probe then leaves nobody listening
    // there, so connections are refused at once instead of timing out.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 closedPort = probe.serverPort();
    probe.close();
    AppSettings settings = AppSettings::current();
    settings.backendDomain = QStringLiteral("merchant-backend.invalid");
    HostCountry::use(QStringLiteral("tg"));
    // The key is the country prefix and the backend domain set above; change the three together.
    settings.hostOverrides.insert(QStringLiteral("tg.merchant-backend.invalid"),
                                  AppSettings::HostTarget{QHostAddress(QHostAddress::LocalHost), closedPort});
    AppSettings::setCurrent(settings);
}

namespace {

// Replaces the shared session as a whole and sets the global isAuth with it, so a later sign-in
// drops the earlier permissions.
void signInAllowed(const QStringList& permissions)
{
    ResultModel session;
    session.isSuccess = true;
    session.token = QStringLiteral("bench-session");
    session.beneficiaryId = QStringLiteral("B-1");
    session.storageLocationId = QStringLiteral("S-1");
    session.tpeRole = QStringLiteral("Vendeur");
    session.isAutomaticCashRegister = true;
    session.permissions = std::make_shared<const QStringList>(permissions);
    SignedInSession::instance().replace(session);
    isAuth = true;
}

} // namespace

void signInWithoutPrinting()
{
    signInAllowed({QStringLiteral("MOB.Sale.Create")});
}

void signInWithPrinting()
{
    signInAllowed({QStringLiteral("MOB.Sale.Create"), QStringLiteral("MOB.Sale.Print")});
}

} // namespace bench
