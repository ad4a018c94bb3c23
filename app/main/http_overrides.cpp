/*
 * Sets VerifyPeer on the process-wide default TLS configuration, keeping its other settings,
 * provided that Qt has TLS support.
 */
#include "app/main/http_overrides.h"

#include <QSslConfiguration>
#include <QSslSocket>

void WindowsHttpOverrides::install()
{
    if (!QSslSocket::supportsSsl())
        return;
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setPeerVerifyMode(QSslSocket::VerifyPeer);
    QSslConfiguration::setDefaultConfiguration(configuration);
}
